// The notification bus through which views, tool panels, settings pages and dialogs talk: a
// registry of (graphical object, handler) pairs; requests go from a handler to the graphical
// objects that show the sender's medical object, notifications from a graphical object to its
// handlers. One instance per process, created on first use, deleted when its last registration
// goes. GUI thread only; re-entrant deliveries are supported.
#pragma once

#include "appcore/mediator/ParameterClasses.h"

#include <wx/string.h>

#include <cstddef>
#include <map>
#include <unordered_map>

class VoruzoMedicalObject;
class wxColour;
class wxFileName;

namespace ZenaraDental {

class VoruzoGraphicalObject;
class VoruzoNotificationHandler;

class VoruzoMediator {
 public:
  // The instance, created with an empty registry on the first call.
  static VoruzoMediator* GetInstance();
  // The instance when one exists; never creates it.
  static VoruzoMediator* GetExistingInstance();

  VoruzoMediator(const VoruzoMediator&) = delete;
  VoruzoMediator& operator=(const VoruzoMediator&) = delete;
  virtual ~VoruzoMediator();

  // Adds the pair after the pairs already registered for the graphical object (no duplicate
  // check). Null pointers are refused.
  virtual void RegisterHandler(VoruzoGraphicalObject* graphicalObject,
                               VoruzoNotificationHandler* handler);
  // Removes every pair of the handler; an empty registry deletes the instance (once no delivery
  // runs on it any more).
  virtual void UnregisterHandler(VoruzoNotificationHandler* handler);
  virtual void UnregisterGraphicalObject(VoruzoGraphicalObject* graphicalObject);
  // Hands the request to the graphical objects that show the sender's medical object (code 1:
  // to every graphical object), each with the own-context flag set for the sender's own one.
  virtual void SendRequest(VoruzoNotificationHandler* sender, int code,
                           const VoruzoParameter* parameter);
  // Calls the code's operation of every handler of the graphical object, in registration order,
  // skipping handlers that were unregistered meanwhile.
  virtual void Notify(VoruzoGraphicalObject* graphicalObject, int code,
                      const VoruzoParameter* parameter, bool ownContext);

  size_t GetRegistrationCount() const { return m_registry.size(); }
  bool IsRegistered(const VoruzoNotificationHandler* handler) const;
  bool IsRegistered(const VoruzoGraphicalObject* graphicalObject) const;
  // The graphical object of the handler's first pair, or null.
  VoruzoGraphicalObject* FindGraphicalObject(const VoruzoNotificationHandler* handler) const;

 private:
  VoruzoMediator() = default;
  friend class MediatorDeliveryScope;
  void Erase(std::multimap<VoruzoGraphicalObject*, VoruzoNotificationHandler*>::iterator it);
  // Deletes the instance when the registry is empty and no delivery is running on it.
  void DeleteIfUnused();

  std::multimap<VoruzoGraphicalObject*, VoruzoNotificationHandler*> m_registry;
  std::unordered_map<const VoruzoNotificationHandler*, int> m_handlerPairs;
  std::unordered_map<const VoruzoGraphicalObject*, int> m_objectPairs;
  int m_deliveryDepth = 0;
};

void RegisterNotificationHandler(VoruzoGraphicalObject* graphicalObject,
                                 VoruzoNotificationHandler* handler);
// Does nothing when no instance exists (never creates one).
void UnregisterNotificationHandler(VoruzoNotificationHandler* handler);

// Request helpers: each builds the code's parameter and sends it on behalf of `sender`.
void RequestGraphicObjectColor(VoruzoNotificationHandler* sender, const wxColour& colour,
                               int objectId, int objectKind);
void RequestGraphicObjectDeletion(VoruzoNotificationHandler* sender, int objectId,
                                  int objectKind);
void RequestGraphicObjectVisibility(VoruzoNotificationHandler* sender, bool visible,
                                    int objectId, int objectKind);
void RequestGraphicObjectValue(VoruzoNotificationHandler* sender, double value, int objectId,
                               int objectKind);
void RequestCenterOnObject(VoruzoNotificationHandler* sender, int objectKind, int objectId);
// Has every context of the sender's volume write its parts into the file; false when a write
// failed, with the reasons (one a line) in `why`. When another program changed the analysis
// since these contexts read it, their parts go into a new analysis beside it instead
// (AnalysisSaveTarget), named in `savedBeside` for the one who asked to tell the user.
bool RequestContext(VoruzoNotificationHandler* sender, const wxFileName& contextFile,
                    wxString* why = nullptr, wxFileName* savedBeside = nullptr);
void RequestInteractionMode(VoruzoNotificationHandler* sender, int objectKind, int mode);
void RequestAutoCreatePanoramicLine(VoruzoNotificationHandler* sender);

}  // namespace ZenaraDental
