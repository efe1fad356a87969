// The organisation UID root: the prefix of every UID the program generates and of its own
// SOP class and transfer syntax UIDs. Digits and dots, without a trailing dot.
#pragma once

#include <string>

namespace ZenaraDental {
namespace DataModule {

const std::string& GetOrganisationUIDRoot();

}  // namespace DataModule
}  // namespace ZenaraDental
