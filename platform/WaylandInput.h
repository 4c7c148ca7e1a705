#pragma once

namespace cofrix::platform {

// Qt 6.4's Wayland text input reaches for the compositor's seat without checking that there
// is one: on a compositor without a seat (a headless one) the first line edit it paints
// crashes the program. Called before the application object: when the program is going to
// run on Wayland with no input method asked for and the compositor offers no seat, asks for
// the plain compose input instead, which needs none. Anywhere else it changes nothing.
void AvoidSeatlessTextInput();

}  // namespace cofrix::platform
