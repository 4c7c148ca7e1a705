// The main window's lock, password change, options and about commands.
#include "desktop/ui/MainForm.h"

namespace cofrix::desktop {

void MainForm::LockVault() {}

void MainForm::ChangePassword() {}

void MainForm::ShowOptions() {}

void MainForm::ShowAbout() {}

}  // namespace cofrix::desktop
