#pragma once

#include <QString>

namespace cofrix::device {

class DeviceStore;

// Label of field 0 to 6 (Info1 to Info7) of an item type: the user's field description when
// the store holds them for the type, else the type's default; an unknown type is labelled as
// "General Info".
QString FieldLabel(const DeviceStore& store, int type, int field);

}  // namespace cofrix::device
