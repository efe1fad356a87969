/*
 * Shows a scrolling column or line of row windows in one of two modes: the rows sit in a sizer, or
 * a row source describes numbered entries and a small pool of rows is refilled for those in view.
 * A row passes its mouse events, and those of attached children, to the list as queued events, and
 * the list finds the row again by address before it changes the selection. Scrolling rests on two
 * shared values: m_offset, zero or negative, shifts the content, and m_pitch is one row plus its
 * border. Changes of content end in UpdateLayout, which settles the bar, the offset and the row
 * places; outside events follow through the queue. ScrolledPanelEx puts such a list below a header
 * between two lines.
 */
#include "widgets/advanced/PanelList.h"

#include "widgets/advanced/PanelListItem.h"
#include "widgets/basics/ScrollBar.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

namespace ZediduGUIFramework {
namespace Advanced {

// ---------------------------------------------------------------------------------------------
PanelListItem::PanelListItem(wxWindow* parent, const wxSize& size, const wxString& name)
{
    // Hidden before Create, the window is born invisible and does not flash at the default
    // position; AddItem or PlaceEntryRows shows it once it has a place.
    Hide();
    Create(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, name);
    SetBackgroundColour(m_normalColour);
    Bind(wxEVT_LEFT_UP, &PanelListItem::OnMouse, this);
    Bind(wxEVT_LEFT_DOWN, &PanelListItem::OnMouse, this);
    Bind(wxEVT_MOTION, &PanelListItem::OnMouse, this);
}

PanelListItem::~PanelListItem()
{
    Unbind(wxEVT_LEFT_UP, &PanelListItem::OnMouse, this);
    Unbind(wxEVT_LEFT_DOWN, &PanelListItem::OnMouse, this);
    Unbind(wxEVT_MOTION, &PanelListItem::OnMouse, this);
    // The children are still alive here, as the base class destroys them later. An attached child
    // must not go before its row: m_attached holds plain pointers that this loop calls through.
    for (wxWindow* child : m_attached) {
        child->Unbind(wxEVT_LEFT_UP, &PanelListItem::OnMouse, this);
        child->Unbind(wxEVT_LEFT_DOWN, &PanelListItem::OnMouse, this);
        child->Unbind(wxEVT_MOTION, &PanelListItem::OnMouse, this);
    }
    m_attached.clear();
}

// Mouse events do not climb to the parent window, so without this a press on a label would not
// count as a press on the row. Attach a child once: a second call binds it again and each event
// would be posted twice.
void PanelListItem::AttachChild(wxWindow* child)
{
    if (!child)
        return;
    child->Bind(wxEVT_LEFT_UP, &PanelListItem::OnMouse, this);
    child->Bind(wxEVT_LEFT_DOWN, &PanelListItem::OnMouse, this);
    child->Bind(wxEVT_MOTION, &PanelListItem::OnMouse, this);
    m_attached.push_back(child);
}

// The selected colour wins over the highlight, and either highlight state is enough for the
// latter. Set the state first, then call this; it repaints just when the background or the text
// colours really change.
void PanelListItem::UpdateBackground()
{
    const wxColour wanted = m_selected ? m_selectedColour
                            : (m_state1 || m_state2) ? m_highlightColour
                                                     : m_normalColour;
    const bool texts = ShowTextsSelected(m_selected);
    if (wanted != GetBackgroundColour() || texts) {
        SetBackgroundColour(wanted);
        Refresh(true);
        // The skinned controls keep their last picture, drawn over the old colour, until told.
        for (wxWindow* child : GetChildren())
            child->Refresh();
        Update();
    }
}

// m_ownTextColours is both the store of the original colours and the flag that the selected colour
// is on: non-empty means on. Returns true if colours were changed. A row without attached static
// texts keeps it empty and gets false.
bool PanelListItem::ShowTextsSelected(bool selected)
{
    if (selected == !m_ownTextColours.empty())
        return false;
    if (!selected) {
        for (const auto& own : m_ownTextColours)
            own.first->SetForegroundColour(own.second);
        m_ownTextColours.clear();
        return true;
    }
    for (wxWindow* child : m_attached)
        if (dynamic_cast<wxStaticText*>(child)) {
            m_ownTextColours.emplace_back(child, child->GetForegroundColour());
            child->SetForegroundColour(m_selectedTextColour);
        }
    return !m_ownTextColours.empty();
}

void PanelListItem::OnMouse(wxMouseEvent& event)
{
    // The list handles the press later, from the queue, and a pooled row may show another entry by
    // then. The number kept here lets PanelList::OnLeftDown notice that.
    if (event.GetEventType() == wxEVT_LEFT_DOWN)
        m_showingAtPress = m_showing;
    // A press on an attached child is reported as one on the row, which is what the list searches
    // for.
    event.SetEventObject(this);
    wxWindow* parent = GetParent();
    if (parent && dynamic_cast<wxPanel*>(parent)) {
        // The row sits on the inner panel, so the list is the grandparent. Queuing a copy lets the
        // list refill or destroy rows after this handler has returned, not while it runs.
        if (auto* list = dynamic_cast<PanelList*>(parent->GetParent()))
            list->GetEventHandler()->AddPendingEvent(event);
    }
    event.Skip();
}

// ---------------------------------------------------------------------------------------------
PanelList::PanelList(wxWindow* parent, wxWindowID id, const int& orientation, const wxSize& size,
                     long style, const wxString& name)
    : m_orientation(orientation == wxHORIZONTAL ? wxHORIZONTAL : wxVERTICAL)
{
    Create(parent, id, wxDefaultPosition, size, style, name);
    SetMinSize(size);
    if (parent)
        SetBackgroundColour(parent->GetBackgroundColour());
    m_viewWidth = 20;
    m_viewHeight = 20;
    const bool vertical = m_orientation == wxVERTICAL;
    // The outer sizer runs across the scroll direction: a vertical list has its rows at the left
    // and the bar at the right, a horizontal one has the bar below.
    auto* main = new wxBoxSizer(vertical ? wxHORIZONTAL : wxVERTICAL);
    m_rows = new wxBoxSizer(vertical ? wxVERTICAL : wxHORIZONTAL);
    m_inner = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    m_inner->SetSizer(m_rows);
    main->Add(m_inner, 1, wxEXPAND | wxALL, 0);
    m_scrollBar = new Basics::ScrollBar(this, vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL, "scrollBar");
    main->Add(m_scrollBar, 0, wxEXPAND | wxALL, 0);
    SetSizer(main);

    Bind(wxEVT_MOUSEWHEEL, &PanelList::OnMouseWheel, this);
    Bind(wxEVT_LEFT_UP, &PanelList::OnLeftUp, this);
    Bind(wxEVT_LEFT_DOWN, &PanelList::OnLeftDown, this);
    Bind(wxEVT_MOTION, &PanelList::OnMotion, this);
    // Presses in the gaps between rows land on the inner panel and would not reach the list by
    // themselves.
    m_inner->Bind(wxEVT_LEFT_UP, &PanelList::OnLeftUp, this);
    m_inner->Bind(wxEVT_LEFT_DOWN, &PanelList::OnLeftDown, this);
    m_inner->Bind(wxEVT_MOTION, &PanelList::OnMotion, this);
    // The inner panel is watched, not the list, because its size also changes when the bar appears
    // or goes.
    m_inner->Bind(wxEVT_SIZE, &PanelList::OnInnerSize, this);
    const wxEventTypeTag<wxScrollEvent> types[] = {
        wxEVT_SCROLL_TOP,      wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,
        wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,     wxEVT_SCROLL_PAGEDOWN,
        wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    // Scroll events travel up from child windows, so the bar's id keeps those of other scroll bars
    // inside the rows out of OnScroll.
    for (const auto& type : types)
        Bind(type, &PanelList::OnScroll, this, m_scrollBar->GetId());
}

PanelList::~PanelList()
{
    Unbind(wxEVT_MOUSEWHEEL, &PanelList::OnMouseWheel, this);
    Unbind(wxEVT_LEFT_UP, &PanelList::OnLeftUp, this);
    Unbind(wxEVT_LEFT_DOWN, &PanelList::OnLeftDown, this);
    Unbind(wxEVT_MOTION, &PanelList::OnMotion, this);
}

// With a source this counts entries, most of which may have no row window, so GetItem can give
// null for a valid index.
int PanelList::GetItemCount() const
{
    if (m_source)
        return m_entryCount;
    return m_rows ? static_cast<int>(m_rows->GetItemCount()) : 0;
}

PanelListItem* PanelList::GetItem(int index) const
{
    if (!m_rows || index < 0 || index >= GetItemCount())
        return nullptr;
    if (m_source) {
        // Entry 14 in a pool of 6 belongs to slot 2, which entry 8 shares; the row is returned
        // just when the slot shows 14 now. The lower bound of 1 avoids a division by zero while
        // the pool is empty.
        const size_t k = static_cast<size_t>(index) % std::max<size_t>(m_pool.size(), 1);
        return k < m_pool.size() && m_poolEntry[k] == index ? m_pool[k] : nullptr;
    }
    return dynamic_cast<PanelListItem*>(m_rows->GetItem(static_cast<size_t>(index))->GetWindow());
}

// For a pooled row the answer holds until the next scroll or layout. A row of the pool that is out
// of use gives -1, like a stranger.
int PanelList::GetItemIndex(const PanelListItem* row) const
{
    if (m_source) {
        for (size_t k = 0; k < m_pool.size(); ++k)
            if (m_pool[k] == row)
                return m_poolEntry[k];
        return -1;
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_rows->GetItem(static_cast<size_t>(i))->GetWindow() == row)
            return i;
    }
    return -1;
}

// The object may have been destroyed since its event was queued, so it is compared and not looked
// into: the known rows are cast up to wxObject instead of casting the object down.
int PanelList::IndexOfEventObject(const wxObject* object) const
{
    if (m_source) {
        for (size_t k = 0; k < m_pool.size(); ++k)
            if (static_cast<const wxObject*>(m_pool[k]) == object)
                return m_poolEntry[k];
        return -1;
    }
    for (int i = 0; i < GetItemCount(); ++i)
        if (static_cast<wxObject*>(m_rows->GetItem(static_cast<size_t>(i))->GetWindow()) == object)
            return i;
    return -1;
}

// Does nothing while a row source is set, as the two kinds of rows do not mix.
void PanelList::AddItem(PanelListItem* row, bool updateLayout)
{
    if (!m_rows || !row || m_source)
        return;
    // Only a layout repaints: appending alone needs no freeze.
    const bool layout = updateLayout && m_batch == 0;
    const bool froze = layout && !IsFrozen();
    if (froze)
        Freeze();
    if (!row->IsShown())
        row->Show();
    if (row->GetParent() != m_inner)
        row->Reparent(m_inner);
    m_rows->Add(row, 0, wxEXPAND | (m_orientation == wxVERTICAL ? wxBOTTOM : wxRIGHT), m_border);
    if (layout)
        UpdateLayout();
    // The latest row sets the pitch for the whole list, so the scroll steps and the range count on
    // rows of equal extent.
    m_pitch = Along(row->GetSize()) + m_border;
    if (froze)
        Thaw();
}

// Batches nest: the outermost one freezes the list, and layout waits until its EndBatch. Each call
// needs its EndBatch, or the list stays frozen.
void PanelList::BeginBatch()
{
    if (m_batch++ == 0)
        Freeze();
}

void PanelList::EndBatch()
{
    if (m_batch == 0 || --m_batch > 0)
        return;
    // Laid out before the thaw, so that all the rows added in the batch appear in one repaint. A
    // surplus EndBatch returns above without touching the count.
    UpdateLayout();
    Thaw();
}

void PanelList::DeleteItem(PanelListItem* row)
{
    if (m_source) {
        DeleteEntry(GetItemIndex(row));
        return;
    }
    const bool froze = !IsFrozen();
    if (froze)
        Freeze();
    // The index is taken before Detach, after which the row could no longer be found. A row that
    // is not in the list is left alone; one that is must not be used after this call.
    const int index = GetItemIndex(row);
    if (index >= 0) {
        m_rows->Detach(row);
        row->Destroy();
        UpdateLayout();
        PostListEvent(wxEVT_LIST_DELETE_ITEM, index);
    }
    if (froze)
        Thaw();
}

// Unlike DeleteItem, this posts no delete event for the rows. With a source the pooled rows
// survive, and the layout below hides them.
void PanelList::DeleteAllItems()
{
    const bool froze = !IsFrozen();
    if (froze)
        Freeze();
    if (m_source) {
        const int count = m_entryCount;
        // The list is already empty when the source is told, so a source that asks back sees a
        // count of zero.
        m_entryCount = 0;
        m_entrySelected.clear();
        m_pressedRow = -1;
        if (count > 0)
            m_source->EraseEntries(0, count);
    } else if (m_rows) {
        m_rows->Clear(true);
    }
    DeselectAll();
    UpdateLayout();
    if (froze)
        Thaw();
}

// The list keeps the plain pointer and does not delete the source, so the owner must pass null
// before the source goes. The pool is dropped too, since its rows were made by the former source.
void PanelList::SetRowSource(PanelListRowSource* source)
{
    if (source == m_source)
        return;
    // The rows of the other kind go: a list takes a source while empty.
    if (m_rows && !m_source)
        m_rows->Clear(true);
    for (PanelListItem* row : m_pool)
        row->Destroy();
    m_pool.clear();
    m_poolEntry.clear();
    m_source = source;
    m_entryCount = 0;
    m_entrySelected.clear();
    m_pressedRow = -1;
    m_offset = 0;
    m_rowExtent = 0;
    // (Taken away, as its owner goes, the list is left as it is.)
    if (m_source && !m_batch)
        UpdateLayout();
}

// The source must be able to show the new entries before this call: ShowEntry may run for them
// before it returns, even in a batch. They start unselected.
void PanelList::AppendEntries(int count)
{
    if (!m_source || count <= 0)
        return;
    const int first = m_entryCount;
    m_entryCount += count;
    m_entrySelected.resize(static_cast<size_t>(m_entryCount), 0);
    if (m_batch == 0) {
        const bool froze = !IsFrozen();
        if (froze)
            Freeze();
        UpdateLayout();
        if (froze)
            Thaw();
        return;
    }
    // In a batch the layout waits, but the entries that fall in view get their rows at once:
    // the caller may fill or look at them before the batch ends.
    const int shownFirst = m_pitch > 0 ? std::max(0, -m_offset / m_pitch) : 0;
    // With an offset of -100, a pitch of 20 and a view of 90, the first entry shown is 5 and the
    // capacity 6, so new entries starting below 11 are placed now.
    if (first < shownFirst + EntryCapacity())
        PlaceEntryRows(false);
}

void PanelList::DeleteEntry(int index)
{
    if (!m_source || index < 0 || index >= m_entryCount)
        return;
    const bool froze = !IsFrozen();
    if (froze)
        Freeze();
    // The source, the count and the selection flags must all drop the entry before UpdateLayout,
    // which asks the source by the new numbers. Deleting entry 3 of 10 turns entries 4 to 9 into 3
    // to 8.
    m_source->EraseEntries(index, 1);
    --m_entryCount;
    m_entrySelected.erase(m_entrySelected.begin() + index);
    // The row a press waits on moves with its entry (the entry pressed is gone: none).
    if (m_pressedRow == index)
        m_pressedRow = -1;
    else if (m_pressedRow > index)
        --m_pressedRow;
    // Every entry after it moved up one: the rows in view show other entries now.
    for (int& shown : m_poolEntry)
        if (shown >= index)
            shown = -1;
    UpdateLayout();
    PostListEvent(wxEVT_LIST_DELETE_ITEM, index);
    if (froze)
        Thaw();
}

// For contents that changed while the count did not: it fills the rows in view again even though
// they show the right entries.
void PanelList::RefreshEntries()
{
    if (m_source)
        PlaceEntryRows(true);
}

void PanelList::RefreshEntry(int index)
{
    if (!m_source)
        return;
    // An entry out of view has no row and needs nothing here, as the source fills one when it
    // scrolls in.
    if (PanelListItem* row = GetItem(index)) {
        m_source->ShowEntry(row, index);
        row->SetSelected(m_entrySelected[static_cast<size_t>(index)] != 0);
        row->UpdateBackground();
    }
}

// A view of 100 with a pitch of 30 gives 5: with the first row pushed 29 out, rows start at -29,
// 1, 31, 61 and 91. Until the pitch is known, 2 will do.
int PanelList::EntryCapacity() const
{
    // Every row cut or whole in the view, and one more for a view that ends inside a row.
    return m_pitch > 0 ? std::max(ViewExtent(), 0) / m_pitch + 2 : 2;
}

// Gives each entry in view the slot of its index modulo the pool size, fills the slots whose entry
// changed, or all of those in view on refill, and moves every used row to its place. The pool
// grows here and does not shrink.
void PanelList::PlaceEntryRows(bool refill)
{
    if (!m_source || !m_inner)
        return;
    if (m_entryCount > 0 && m_pool.empty()) {
        // The first row tells the extent of every row.
        PanelListItem* row = m_source->MakeRow(m_inner);
        if (!row)
            return;
        row->Hide();
        m_pool.push_back(row);
        m_poolEntry.push_back(-1);
        m_rowExtent = Along(row->GetBestSize());
        m_pitch = m_rowExtent + m_border;
    }
    const int first = m_pitch > 0 ? std::max(0, -m_offset / m_pitch) : 0;
    const int shown = std::max(0, std::min(m_entryCount - first, EntryCapacity()));
    if (static_cast<int>(m_pool.size()) < shown) {
        // The row of an entry is the pool's entry modulo its size: a larger pool places anew.
        while (static_cast<int>(m_pool.size()) < shown) {
            PanelListItem* row = m_source->MakeRow(m_inner);
            if (!row)
                return;
            row->Hide();
            m_pool.push_back(row);
            m_poolEntry.push_back(-1);
        }
        // Entry 5 sat in slot 1 of a pool of 4 but belongs in slot 5 of a pool of 6, so what the
        // slots remember no longer holds.
        std::fill(m_poolEntry.begin(), m_poolEntry.end(), -1);
    }
    const size_t poolSize = m_pool.size();
    std::vector<char> used(poolSize, 0);
    const wxSize size = m_inner->GetSize();
    for (int index = first; index < first + shown; ++index) {
        // The pool has at least as many rows as entries shown, so neighbours in view do not
        // collide. Going from entries 0-4 to 1-5 in a pool of 5 refills slot 0 alone.
        const size_t k = static_cast<size_t>(index) % poolSize;
        used[k] = 1;
        PanelListItem* row = m_pool[k];
        if (refill || m_poolEntry[k] != index) {
            // The number changes with the entry and not on a mere refill, so a press waiting in
            // the queue stays valid when its row was just filled again.
            if (m_poolEntry[k] != index)
                row->m_showing = ++m_showings;
            m_poolEntry[k] = index;
            m_source->ShowEntry(row, index);
            row->SetSelected(m_entrySelected[static_cast<size_t>(index)] != 0);
            row->UpdateBackground();
        }
        const int along = index * m_pitch + m_offset;
        if (m_orientation == wxVERTICAL)
            row->SetSize(0, along, size.x, m_rowExtent);
        else
            row->SetSize(along, 0, m_rowExtent, size.y);
        if (!row->IsShown())
            row->Show();
    }
    for (size_t k = 0; k < poolSize; ++k) {
        if (used[k])
            continue;
        // Forgetting the entry makes GetItem and GetItemIndex treat the hidden row as showing
        // nothing.
        m_poolEntry[k] = -1;
        if (m_pool[k]->IsShown())
            m_pool[k]->Hide();
    }
}

// The index travels in GetInt. As the event is queued, its handler runs after the change, so for a
// deletion the index already belongs to the next item, if there is one.
void PanelList::PostListEvent(wxEventType type, int index)
{
    wxListEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(index);
    GetEventHandler()->AddPendingEvent(event);
}

// In single mode the others are deselected first. The event follows each call, even when the item
// was selected before.
void PanelList::SelectItem(int index)
{
    if (!m_multiple)
        DeselectAll();
    // With a source the flags hold the selection, since the entry may have no row; a row takes its
    // state from them when it is filled.
    if (m_source && index >= 0 && index < m_entryCount)
        m_entrySelected[static_cast<size_t>(index)] = 1;
    if (PanelListItem* row = GetItem(index)) {
        if (!row->IsSelected()) {
            row->SetSelected(true);
            row->UpdateBackground();
        }
    }
    PostListEvent(wxEVT_LIST_ITEM_SELECTED, index);
}

void PanelList::DeselectItem(int index)
{
    if (m_source && index >= 0 && index < m_entryCount)
        m_entrySelected[static_cast<size_t>(index)] = 0;
    if (PanelListItem* row = GetItem(index)) {
        if (row->IsSelected()) {
            row->SetSelected(false);
            row->UpdateBackground();
        }
    }
    PostListEvent(wxEVT_LIST_ITEM_DESELECTED, index);
}

// Posts a deselect event for every item, selected or not: three items give three events.
void PanelList::DeselectAll()
{
    for (int i = 0; i < GetItemCount(); ++i)
        DeselectItem(i);
}

int PanelList::GetSelectedCount() const
{
    if (m_source)
        return static_cast<int>(std::count(m_entrySelected.begin(), m_entrySelected.end(), 1));
    int count = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        count += GetItem(i) && GetItem(i)->IsSelected() ? 1 : 0;
    return count;
}

// Gives the lowest selected index, not the latest one chosen, or -1 when none is.
int PanelList::GetSelection() const
{
    if (m_source) {
        const auto found = std::find(m_entrySelected.begin(), m_entrySelected.end(), 1);
        return found == m_entrySelected.end() ? -1 : static_cast<int>(found - m_entrySelected.begin());
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        if (GetItem(i) && GetItem(i)->IsSelected())
            return i;
    }
    return -1;
}

// The content counts as at least as long as the inner panel, so a short list has no distance to
// scroll.
int PanelList::ContentExtent() const
{
    if (!m_inner || !m_rows)
        return 0;
    if (m_source)
        return std::max(m_entryCount * m_pitch, Along(m_inner->GetClientSize()));
    return std::max(Along(m_rows->GetMinSize()), Along(m_inner->GetClientSize()));
}

// Counts whole rows. With a view of 100 and a pitch of 30, 3 rows all fit, while 10 rows give 3
// and a false allFit.
int PanelList::VisibleRowCount(bool* allFit) const
{
    const double x = m_pitch > 0 ? static_cast<double>(ViewExtent()) / m_pitch : 0.0;
    const int count = GetItemCount();
    if (count < x) {
        *allFit = true;
        return count;
    }
    const int visible = static_cast<int>(x);
    *allFit = visible <= 0;
    return visible;
}

// The number of scroll positions: 10 rows with 3 in view give 8, first rows 0 to 7. When all the
// rows fit it is 0.
int PanelList::ScrollRange() const
{
    bool allFit = false;
    const int visible = VisibleRowCount(&allFit);
    return GetItemCount() - visible + (allFit ? 0 : 1);
}

// Positive deltas move towards the start, and the offset may not pass 0; negative ones stop when
// the content's end meets the view's. With a view of 100, content of 300 and an offset of -150,
// +200 becomes 150 and -100 becomes -50.
int PanelList::ClampScrollDelta(int d) const
{
    if (!m_inner)
        return 0;
    const int c = ViewExtent();
    const int b = ContentExtent();
    const int o = m_offset;
    if (d > 0)
        return d > -o ? -o : d;
    if (d == 0)
        return 0;
    return -d > o + b - c ? -(o + b - c) : d;
}

void PanelList::UpdateFirstVisible()
{
    const int b = ContentExtent();
    // Rounded up, so a row cut at the start is not the first: an offset of -45 in 300 for 10 rows
    // gives 1.5, hence 2.
    m_firstVisible = b == 0 ? 0 : static_cast<int>(std::ceil(-static_cast<double>(m_offset) * GetItemCount() / b));
}

bool PanelList::IsItemVisible(const PanelListItem* row) const
{
    if (!row || (m_source && GetItemIndex(row) < 0))
        return false;
    const wxPoint pos = row->GetPosition();
    const int p = m_orientation == wxVERTICAL ? pos.y : pos.x;
    const int e = Along(row->GetSize());
    // The far edge decides: in a view of 100, a row of 30 at -10 counts as visible, while one at
    // 80 does not.
    return 0 <= p + e && p + e <= ViewExtent();
}

void PanelList::LayoutRows()
{
    if (!m_rows || !m_inner)
        return;
    if (m_source) {
        PlaceEntryRows(false);
        return;
    }
    // The sizer gets a box that starts at the offset and is at least as long as its rows need, so
    // they run out of the view instead of being squeezed into it.
    const wxSize size = m_inner->GetSize();
    if (m_orientation == wxVERTICAL)
        m_rows->SetDimension(wxPoint(0, m_offset), wxSize(size.x, std::max(size.y, Along(m_rows->GetMinSize()))));
    else
        m_rows->SetDimension(wxPoint(m_offset, 0), wxSize(std::max(size.x, Along(m_rows->GetMinSize())), size.y));
}

// Uses the delta along the list's own direction and ignores the other and the rectangle. The bar
// is not told; callers that need it in step set it themselves.
void PanelList::ScrollWindow(int dx, int dy, const wxRect*)
{
    const int desired = m_orientation == wxVERTICAL ? dy : dx;
    const int allowed = ClampScrollDelta(desired);
    m_offset += allowed;
    // The rows are moved by laying them out again at the new offset.
    LayoutRows();
    m_inner->Refresh(true);
    UpdateFirstVisible();
}

void PanelList::EnsureVisible(PanelListItem* row)
{
    if (m_source) {
        if (row)
            EnsureEntryVisible(GetItemIndex(row));
        return;
    }
    if (!row || IsItemVisible(row))
        return;
    // The position already includes the offset, so its negative brings the row to the start of the
    // view, as far as the clamp allows.
    const wxPoint pos = row->GetPosition();
    const int p = m_orientation == wxVERTICAL ? pos.y : pos.x;
    if (m_orientation == wxVERTICAL)
        ScrollWindow(0, -p);
    else
        ScrollWindow(-p, 0);
    if (m_scrollBar)
        m_scrollBar->SetScrollbar(m_firstVisible, 1, ScrollRange(), 1, true);
}

void PanelList::EnsureEntryVisible(int index)
{
    if (!m_source || index < 0 || index >= m_entryCount)
        return;
    if (PanelListItem* row = GetItem(index))
        if (IsItemVisible(row))
            return;
    // The entry may have no row, so its place is computed: entry 10 at a pitch of 30 and an offset
    // of -60 lies at 240.
    const int p = index * m_pitch + m_offset;
    if (m_orientation == wxVERTICAL)
        ScrollWindow(0, -p);
    else
        ScrollWindow(-p, 0);
    if (m_scrollBar)
        m_scrollBar->SetScrollbar(m_firstVisible, 1, ScrollRange(), 1, true);
}

// Call after any change of count or size. Layout can resize the inner panel and lead back here
// through OnInnerSize; the bar's shown state is switched first, so the inner call does not switch
// it again.
void PanelList::UpdateLayout()
{
    if (!m_rows)
        return;
    // The first row of a list of entries sets the pitch that the range is counted in.
    if (m_source && m_pool.empty() && m_entryCount > 0)
        PlaceEntryRows(false);
    const int range = ScrollRange();
    if (m_scrollBar) {
        if (range >= 2 && !m_scrollBar->IsShown()) {
            m_scrollBar->Show();
            Layout();
        } else if (range <= 1 && m_scrollBar->IsShown()) {
            m_scrollBar->Hide();
            m_offset = 0;
            Layout();
        }
    }
    const int remembered = m_offset;
    m_offset = 0;
    // Clamped anew from zero, because the content may have shrunk: an offset of -200 with 250 of
    // content in a view of 100 becomes -150.
    m_offset = ClampScrollDelta(remembered);
    LayoutRows();
    Refresh(true);
    Update();
    UpdateFirstVisible();
    if (m_scrollBar)
        m_scrollBar->SetScrollbar(m_firstVisible, 1, range, 1, true);
}

// The event is not skipped, so the panel's own sizer layout, which would start the rows at 0
// instead of m_offset, does not follow.
void PanelList::OnInnerSize(wxSizeEvent& event)
{
    m_viewWidth = event.GetSize().x;
    m_viewHeight = event.GetSize().y;
    UpdateLayout();
}

void PanelList::OnMouseWheel(wxMouseEvent& event)
{
    // One row per wheel event, whatever the size of the rotation.
    const int delta = event.GetWheelRotation() > 0 ? m_pitch : -m_pitch;
    const int before = m_firstVisible;
    if (m_orientation == wxVERTICAL)
        ScrollWindow(0, delta);
    else
        ScrollWindow(delta, 0);
    if (m_scrollBar && m_firstVisible != before)
        m_scrollBar->SetScrollbar(m_firstVisible, 1, ScrollRange(), 1, true);
    event.Skip();
}

void PanelList::OnScroll(wxScrollEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Page steps move one row like line steps. Event types not named below leave the delta at 0
    // and scroll nothing.
    int delta = 0;
    if (type == wxEVT_SCROLL_LINEUP || type == wxEVT_SCROLL_PAGEUP)
        delta = m_pitch;
    else if (type == wxEVT_SCROLL_LINEDOWN || type == wxEVT_SCROLL_PAGEDOWN)
        delta = -m_pitch;
    else if (type == wxEVT_SCROLL_THUMBTRACK) {
        // Dragging moves one row per event towards the thumb, not straight to its position.
        const int difference = m_firstVisible - event.GetPosition();
        delta = difference > 0 ? m_pitch : difference < 0 ? -m_pitch : 0;
    }
    if (delta == 0)
        return;
    if (m_orientation == wxVERTICAL)
        ScrollWindow(0, delta);
    else
        ScrollWindow(delta, 0);
}

void PanelList::OnLeftDown(wxMouseEvent& event)
{
    m_pressedRow = -1;
    // The press was posted by the row: a row its own click deleted meanwhile (its remove
    // button) is no longer in the list and must not be touched, so it is found by address.
    int a = IndexOfEventObject(event.GetEventObject());
    PanelListItem* row = a >= 0 ? GetItem(a) : nullptr;
    // The pooled row was given another entry between press and handling, so the press is dropped
    // rather than applied to the wrong entry.
    if (m_source && row && row->m_showingAtPress != 0 && row->m_showingAtPress != row->m_showing) {
        row = nullptr;
        a = -1;
    }
    // An unknown object is a row that has gone, and its press is ignored. The list and its inner
    // panel pass, since a press on empty space clears the selection.
    if (!row && event.GetEventObject() != this && event.GetEventObject() != m_inner)
        return;
    if (row && a >= 0) {
        if (row->IsSelected()) {
            // Nothing changes yet on a selected row: OnLeftUp decides, so the press alone keeps a
            // multiple selection.
            m_pressedRow = a;
        } else if (event.ControlDown() && m_multiple) {
            SelectItem(a);
        } else if (event.ShiftDown() && m_multiple) {
            // The lowest selected index is the fixed end of the range and must be read before
            // DeselectAll. With 2 and 5 selected, a shift press on 7 selects 2 to 7.
            const int s = GetSelection();
            DeselectAll();
            if (s == -1) {
                SelectItem(a);
            } else {
                for (int i = std::min(s, a); i <= std::max(s, a); ++i)
                    SelectItem(i);
            }
        } else {
            DeselectAll();
            SelectItem(a);
        }
    } else if (!row) {
        DeselectAll();
    }
    if (m_inner)
        m_inner->SetFocus();
}

void PanelList::OnLeftUp(wxMouseEvent& event)
{
    if (m_pressedRow == -1) {
        event.Skip();
        return;
    }
    // Releasing on the sole selected row, or with Ctrl held, deselects it; otherwise the pressed
    // row alone stays selected.
    if (GetSelectedCount() < 2 || event.ControlDown()) {
        DeselectItem(m_pressedRow);
    } else {
        DeselectAll();
        SelectItem(m_pressedRow);
    }
}

// The parent gets the motion with the list as its object, whichever row it came from, and after
// this handler has returned.
void PanelList::OnMotion(wxMouseEvent& event)
{
    event.SetEventObject(this);
    if (GetParent())
        GetParent()->GetEventHandler()->AddPendingEvent(event);
}

wxSize PanelList::DoGetBestSize() const
{
    wxSize best = m_inner ? m_inner->GetBestSize() : wxSize(20, 20);
    if (m_source) {
        // The rows are placed by hand: as wide as a row, as long as all the entries.
        const wxSize row = m_pool.empty() || m_entryCount == 0 ? wxSize(0, 0) : m_pool.front()->GetBestSize();
        best = m_orientation == wxVERTICAL ? wxSize(row.x, m_entryCount * m_pitch)
                                           : wxSize(m_entryCount * m_pitch, row.y);
    }
    // The bar's thickness is added whether or not it is shown.
    if (m_scrollBar) {
        if (m_orientation == wxVERTICAL)
            best.x += m_scrollBar->GetSize().x;
        else
            best.y += m_scrollBar->GetSize().y;
    }
    return best;
}

bool PanelList::SetBackgroundColour(const wxColour& colour)
{
    if (m_scrollBar)
        m_scrollBar->SetBackgroundColour(colour);
    return wxPanel::SetBackgroundColour(colour);
}

// ---------------------------------------------------------------------------------------------
bool ScrolledPanelEx::Create(wxWindow* parent, const int& orientation, const wxSize& size,
                             const wxString& name)
{
    // Cleared before the panel is created, so a failed Create leaves null pointers, which
    // SetHeight and SetBackgroundColour check for.
    m_slot1 = m_slot2 = nullptr;
    m_list = nullptr;
    m_header = nullptr;
    if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, name))
        return false;
    m_lineColour = wxColour(114, 114, 114);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto line = [this]() {
        auto* l = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 1), wxTAB_TRAVERSAL, "panel");
        l->SetBackgroundColour(m_lineColour);
        return l;
    };
    sizer->Add(line(), 0, wxEXPAND | wxALL, 0);
    m_header = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    m_header->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    sizer->Add(m_header, 0, wxEXPAND | wxALL, 5);
    sizer->Add(line(), 0, wxEXPAND | wxALL, 0);
    const wxSize header = m_header->GetBestSize();
    m_list = new PanelList(this, wxID_ANY, orientation,
                           wxSize(size.x - header.x, size.y - header.y), wxTAB_TRAVERSAL, "PanelList");
    // With proportion 0 the list's height comes from its minimum size, which is what SetHeight
    // changes.
    sizer->Add(m_list, 0, wxEXPAND | wxALL, 4);
    SetSizer(sizer);
    Layout();
    return true;
}

void ScrolledPanelEx::SetHeight(int height)
{
    if (!m_list || !GetSizer())
        return;
    // Everything except the list: header, lines and borders. It must be measured before the list's
    // minimum changes. A total of 260 with a list of 200 leaves 60, so a height of 400 gives the
    // list 340, and one below 60 gives it 0.
    const int around = GetSizer()->CalcMin().y - m_list->GetEffectiveMinSize().y;
    m_list->SetMinSize(wxSize(m_list->GetMinSize().x, std::max(0, height - around)));
    SetMinSize(wxSize(GetMinSize().x, height));
    // Drops the cached best size, so that the next query takes the new height into account.
    InvalidateBestSize();
    Layout();
}

bool ScrolledPanelEx::SetBackgroundColour(const wxColour& colour)
{
    // The slots are coloured just when both are set. The two lines keep m_lineColour.
    if (m_slot1 && m_slot2) {
        m_slot1->SetBackgroundColour(colour);
        m_slot2->SetBackgroundColour(colour);
    }
    if (m_list)
        m_list->SetBackgroundColour(colour);
    return wxPanel::SetBackgroundColour(colour);
}

}  // namespace Advanced
}  // namespace ZediduGUIFramework
