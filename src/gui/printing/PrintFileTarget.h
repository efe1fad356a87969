// The file a print to a file lands in: proposed in the user's output folder before the print
// dialog opens.
#pragma once

#include <string>

class wxPrintData;

namespace VoruzoCore {

// Has the print dialog's file printer propose `folder`/`stem`.pdf (a name no file has yet)
// instead of the working folder; that path, or "" when the print system takes no proposal.
std::string ProposePrintFile(wxPrintData& data, const std::string& folder, const std::string& stem);

// The local file the file printer writes to with these settings (the name the user kept or gave
// in the print dialog); "" when the settings name none.
std::string PrintFileOf(const wxPrintData& data);

}  // namespace VoruzoCore
