/*
 * Keeps resolved host entries in an append-only list, each owned by a unique_ptr.
 */
#include "core/server_connect_list.h"

namespace ostra::core {

TServerConnectInfo& TServerConnectList::AddDomain(const QString& Domain) {
    FList.push_back(std::make_unique<TServerConnectInfo>());
    FList.back()->FDomain = Domain;
    return *FList.back();
}

TServerConnectInfo* TServerConnectList::GetServer(const QString& Address) {
    // Searches in insertion order, so an earlier duplicate shadows later ones.
    for (const auto& entry : FList)
        if (entry->FDomain == Address || entry->FIP == Address)
            return entry.get();
    return nullptr;
}

}  // namespace ostra::core
