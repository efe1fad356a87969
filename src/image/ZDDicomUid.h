// Unique identifiers for the DICOM files the image library writes, under the organisation UID
// root configured for the deployment.
#pragma once

#include <string>

// Kinds of generated UIDs; the number is the component after the root.
enum ZDDicomUidType : int { kZDUidInstance = 2, kZDUidSeries = 3, kZDUidStudy = 4 };

// The organisation UID root: digits and dots, without a trailing dot. Empty (the default) until
// the deployment sets its registered root; UIDs are then derived from random UUIDs under the arc
// 2.25, which needs no registration. A text that is not a valid UID prefix is refused (false)
// and the setting stays as it was. Safe on any thread.
bool SetDicomUidRoot(const std::string& root);
std::string GetDicomUidRoot();

// The implementation class UID written into file meta information: the root, or without one a
// fixed UUID-derived UID of this program.
std::string DicomImplementationClassUid();

// A UID never made before: root "." type "." [machine "."] date-time "." process id "." counter,
// the machine number being derived from the system's machine id. Without a root, or when that
// form would pass 64 characters, "2.25." followed by the decimal form of a random UUID.
std::string GenerateDicomUid(int type);

// True for a UID of at most 64 characters: numeric components without leading zeros, one dot
// between each.
bool IsValidDicomUid(const std::string& uid);
