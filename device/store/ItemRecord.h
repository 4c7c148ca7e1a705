#pragma once

#include "vault/ItemLayout.h"

namespace cofrix::device {

// One item on the handheld, owned by its tree node: the file's item record itself.
using cofrix::CopyItemRecord;
using cofrix::ItemRecord;

}  // namespace cofrix::device
