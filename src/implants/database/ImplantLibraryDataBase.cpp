/*
 * Passes the library's calls on to one CBusinessLayer and answers false, zero or an empty value
 * when there is no layer. Its own logic lies in the transaction calls and in ChangeKey. The
 * transaction calls work with two states: the flag set through SetInTransaction, which says what
 * the caller has begun, and InOpenTransaction, asked before a ROLLBACK because a transaction can
 * end without the flag knowing. A transaction begun here is closed by EndTransaction or
 * RollbackTransaction.
 */
#include "implants/database/ImplantLibraryDataBase.h"

#include "implants/database/BusinessLayer.h"
#include "implants/database/SqlValues.h"

namespace ZenaraDental {

CImplantLibraryDataBase::CImplantLibraryDataBase()
    : m_layer(std::make_unique<CBusinessLayer>()) {}

// Defined here because unique_ptr needs the complete CBusinessLayer to delete it.
CImplantLibraryDataBase::~CImplantLibraryDataBase() = default;

bool CImplantLibraryDataBase::Connect(const std::string& path, const std::string& user,
                                      const std::string& password, const std::string& key) {
  // This session is local, so anything the layer writes into it is lost; the other Connect leaves
  // it with the caller.
  sSession session;
  session.databasePath = path;
  session.userName = user;
  session.password = password;
  session.key = key;
  return Connect(session);
}

bool CImplantLibraryDataBase::Connect(sSession& session) {
  return m_layer ? m_layer->Connect(session) : false;
}

bool CImplantLibraryDataBase::Close() { return m_layer ? m_layer->Close() : false; }

bool CImplantLibraryDataBase::BeginTransaction() {
  // No nesting: a second call returns false and sends no BEGIN, so the outer transaction goes on.
  if (!m_layer || m_layer->InTransaction()) return false;
  const bool begun = m_layer->Execute("BEGIN;");
  m_layer->ReleaseResult();
  // Set whether or not BEGIN worked. After a failed BEGIN the caller still has to end or roll
  // back, because a new BeginTransaction is refused until the flag is cleared.
  m_layer->SetInTransaction(true);
  return begun;
}

bool CImplantLibraryDataBase::EndTransaction() {
  if (!m_layer || !m_layer->InTransaction()) return false;
  const bool committed = m_layer->Execute("COMMIT;");
  m_layer->ReleaseResult();
  // A commit the file refused (the disk full) may leave the transaction open: it is undone, so
  // that nothing after it joins it and the file keeps what it held before.
  if (!committed && m_layer->InOpenTransaction()) {
    m_layer->Execute("ROLLBACK;");
    m_layer->ReleaseResult();
  }
  // Cleared after a failed commit too, so that the next BeginTransaction is not refused. The
  // answer stays false even when the ROLLBACK worked, because the changes were not kept.
  m_layer->SetInTransaction(false);
  return committed;
}

bool CImplantLibraryDataBase::RollbackTransaction() {
  if (!m_layer || !m_layer->InTransaction()) return false;
  // Cleared first, so that every way out below leaves the flag off. Finding no open transaction
  // counts as success, as there is nothing left to undo.
  m_layer->SetInTransaction(false);
  // A refused statement may have ended the transaction already, undoing it: a ROLLBACK then
  // would only be refused in its turn.
  if (!m_layer->InOpenTransaction()) return true;
  const bool undone = m_layer->Execute("ROLLBACK;");
  m_layer->ReleaseResult();
  return undone;
}

uint64_t CImplantLibraryDataBase::CountRefusedStatements() {
  return m_layer ? m_layer->RefusalCount() : 0;
}

sRefusal CImplantLibraryDataBase::GetLastRefusal() {
  sRefusal refusal;
  // The layer fills in the message and returns the disk-full mark; without a layer the refusal
  // keeps its defaults.
  if (m_layer) refusal.diskFull = m_layer->LastRefusal(refusal.message);
  return refusal;
}

bool CImplantLibraryDataBase::SetFavorite(const sImplant& implant) {
  return m_layer ? m_layer->SetFavorite(implant) : false;
}

bool CImplantLibraryDataBase::UpdateUserImplant(const sImplant& oldImplant,
                                                const sImplant& newImplant) {
  return m_layer ? m_layer->UpdateUserImplant(oldImplant, newImplant) : false;
}

bool CImplantLibraryDataBase::AddImplant(const sImplant& implant) {
  return m_layer ? m_layer->AddImplant(implant) : false;
}

bool CImplantLibraryDataBase::SetManufacturerCustomData(const std::string& name,
                                                        const std::string& data) {
  return m_layer ? m_layer->SetManufacturerCustomData(name, data) : false;
}

bool CImplantLibraryDataBase::UpdateImplant(const sImplant& implant) {
  // The same implant serves as old and new; a caller whose two versions differ uses
  // UpdateUserImplant.
  return m_layer ? m_layer->UpdateImplant(implant, implant) : false;
}

bool CImplantLibraryDataBase::GetManufacturers(std::map<std::string, std::string>& manufacturers) {
  return m_layer ? m_layer->GetManufacturers(manufacturers) : false;
}

bool CImplantLibraryDataBase::DeleteImplant(const sImplant& implant, bool force) {
  return m_layer ? m_layer->DeleteImplant(implant, force) : false;
}

bool CImplantLibraryDataBase::RemoveManufacturer(const std::string& name) {
  return m_layer ? m_layer->RemoveManufacturer(name) : false;
}

bool CImplantLibraryDataBase::SelectImplantsInRangeInto(const sImplantFilter& lower,
                                                        const sImplantFilter& upper,
                                                        IDataDestImplant& destination,
                                                        int64_t offset, int64_t limit) {
  return m_layer ? m_layer->SelectImplantsInRangeInto(lower, upper, destination, offset, limit)
                 : false;
}

bool CImplantLibraryDataBase::SelectImplantsInto(const sImplantFilter& filter,
                                                 IDataDestImplant& destination, int64_t offset,
                                                 int64_t limit) {
  return m_layer ? m_layer->SelectImplantsInto(filter, destination, offset, limit) : false;
}

bool CImplantLibraryDataBase::SelectImplantsInRange(const sImplantFilter& lower,
                                                    const sImplantFilter& upper,
                                                    ImplantVector& implants, int64_t offset,
                                                    int64_t limit) {
  return m_layer ? m_layer->SelectImplantsInRange(lower, upper, implants, offset, limit) : false;
}

bool CImplantLibraryDataBase::SelectImplants(const sImplantFilter& filter,
                                             ImplantVector& implants, int64_t, int64_t) {
  // The offset and limit given here do not reach the layer, which gets -1 for both.
  // SelectImplantsInto and the two range selections pass theirs on.
  return m_layer ? m_layer->SelectImplants(filter, implants, -1, -1) : false;
}

bool CImplantLibraryDataBase::GetManufacturerCustomData(const std::string& name,
                                                        std::string& data) {
  return m_layer ? m_layer->GetManufacturerCustomData(name, data) : false;
}

uint64_t CImplantLibraryDataBase::CountImplants(const sImplantFilter& filter) {
  // Zero also comes back without a layer, so it does not by itself prove that nothing matched.
  return m_layer ? m_layer->CountImplants(filter) : 0u;
}

uint64_t CImplantLibraryDataBase::CountImplantsInRange(const sImplantFilter& lower,
                                                       const sImplantFilter& upper) {
  return m_layer ? m_layer->CountImplantsInRange(lower, upper) : 0u;
}

bool CImplantLibraryDataBase::ChangeKey(const std::string& key, const std::string& oldPassword) {
  // The key comes first: if it cannot be changed, the stored passwords stay as they are.
  if (!m_layer || !m_layer->ChangeKey(key)) return false;
  // An empty old password is skipped, since the UPDATE would only blank what is blank already.
  // Otherwise every user row with that password is matched. The result of the UPDATE is not
  // returned: true speaks for the key change alone.
  if (!oldPassword.empty()) {
    m_layer->Execute("UPDATE user SET password = '' WHERE password = " +
                     SqlValue::Quoted(oldPassword) + ";");
    m_layer->ReleaseResult();
  }
  return true;
}

std::string CImplantLibraryDataBase::GetSchemaProblem() {
  // Empty text is also the answer when there is no layer.
  return m_layer ? m_layer->GetSchemaProblem() : std::string();
}

bool CImplantLibraryDataBase::ClearAll() { return m_layer ? m_layer->ClearAll() : false; }

bool CImplantLibraryDataBase::SelectFavorites(ImplantVector& implants) {
  return m_layer ? m_layer->SelectFavorites(implants) : false;
}

}  // namespace ZenaraDental
