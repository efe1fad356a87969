// Unique identifiers for the DICOM files the image library writes, under the organisation UID
// root configured for it.
#pragma once

#include <string>

// Kinds of generated UIDs; the number is the component after the root.
enum ZDDicomUidType : int { kZDUidInstance = 2, kZDUidSeries = 3, kZDUidStudy = 4 };

// The organisation UID root: digits and dots, without a trailing dot; the program's own root
// until the deployment sets another. A text that is not a valid UID is
// refused (false) and the setting stays as it was. Safe on any thread.
bool SetDicomUidRoot(const std::string& root);
std::string GetDicomUidRoot();

// A UID never made before: root "." type "." [machine "."] date-time "." process id "."
// counter, the machine number taken from the system's machine id. The machine number is left
// out where it would pass 64 characters; a root too long even for that gives "2.25." followed
// by the decimal form of a random UUID.
std::string GenerateDicomUid(int type);

// True for a UID of at most 64 characters: numeric components without leading zeros, one dot
// between each.
bool IsValidDicomUid(const std::string& uid);
