#include "datamodel/OrganisationUID.h"

namespace ZenaraDental {
namespace DataModule {

const std::string& GetOrganisationUIDRoot() {
  // Kept short: generated UIDs append up to about 50 characters and must stay within 64.
  static const std::string root = "1.3.6.1.4.1.59642";
  return root;
}

}  // namespace DataModule
}  // namespace ZenaraDental
