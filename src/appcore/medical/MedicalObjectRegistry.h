// The one place that owns loaded medical objects and finds them again by name (the path of the
// file the user chose). Only one volume is loaded at a time: creating an object for a new name
// first releases the one already there. No lock: one thread at a time (the loading controller
// releases the previous object on the GUI thread before a load starts).
#pragma once

#include <string>

class VoruzoMedicalObject;
class VoruzoMedicalObject3D;

VoruzoMedicalObject* FindMedicalObject(const std::string& name);
// The key of the first entry whose object is `object`; empty when it is not registered.
std::string GetMedicalObjectName(const VoruzoMedicalObject* object);
// The registered object of that name; otherwise the first entry is released and a new 3D object
// is registered under the name. Null when the object cannot be made.
VoruzoMedicalObject3D* GetOrCreateMedicalObject(const std::string& name);
void ReleaseFirstMedicalObject();
void RemoveMedicalObject(const std::string& name);
void ClearMedicalObjects();
