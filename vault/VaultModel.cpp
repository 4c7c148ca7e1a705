#include "vault/VaultModel.h"

namespace cofrix {

void VaultModel::Attach(DataStore& store) {
    store.LoadCategory.Add([this](DataStore&, CategoryEventArgs& e) {
        categories_.push_back(Category{e.Name, e.IconIndex, {}});
    });
    store.LoadItem.Add([this](DataStore&, ItemEventArgs& e) {
        // Items before any category have nowhere to go; the file format cannot produce them.
        if (!categories_.empty()) {
            categories_.back().items.push_back(e.AItem);
        }
    });
}

}  // namespace cofrix
