// The floating view frame and its window manager: opened for a detached view, re-targeted and
// shown or hidden as the main layout changes, kept open on request, its geometry saved under
// every layout kind.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include "GuiTestSupport.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamWnd.h"
#include "appcore/params/VoruzoParameters.h"
#include "gui/layout/LayoutManager.h"
#include "gui/views/FloatingFrame.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"

namespace {

ZenaraDental::VoruzoParameters Mode3D(int layout) {
  ZenaraDental::VoruzoParameters parameters;
  parameters.Add(ZenaraDental::VoruzoParameters::Mode3D, ZenaraDental::VoruzoParamMode3D(layout));
  return parameters;
}

// Counts the closing notices of the views of the context it follows.
struct ClosingListener : ZenaraDental::VoruzoNotificationHandlerDefault {
  void OnViewClosing(bool) override { ++closings; }
  int closings = 0;
};

class FloatingViews : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
    m_main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(400, 300));
    m_main->Show();
    wxTheApp->SetTopWindow(m_main);
    VoruzoWndManager::DeleteInstance();
    m_manager = VoruzoWndManager::GetInstance();
  }
  void TearDown() override {
    if (m_manager) {
      m_manager->SetFramesKeepOpen(false);
      m_manager->CloseAllFrames();
    }
    guitest::Pump();
    VoruzoWndManager::DeleteInstance();
    if (m_main) m_main->Destroy();
    guitest::Pump();
  }
  VoruzoFloatingFrame* Frame() const {
    return m_manager->GetFrames().empty() ? nullptr : m_manager->GetFrames().begin()->first;
  }
  wxFrame* m_main = nullptr;
  VoruzoWndManager* m_manager = nullptr;
};

TEST_F(FloatingViews, TheFrameFollowsTheMainLayout) {
  m_manager->OnCreateView(Mode3D(kLayoutNone));
  EXPECT_EQ(Frame(), nullptr);
  EXPECT_FALSE(m_manager->OnLayoutChanged(kLayout4Views));

  // The axial view detached: one frame, shown, titled by its layout.
  m_manager->OnCreateView(Mode3D(kLayoutSingleAxial));
  VoruzoFloatingFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetLayoutKind(), kLayoutSingleAxial);
  EXPECT_EQ(frame->GetView()->GetLayoutKind(), kLayoutSingleAxial);
  EXPECT_EQ(frame->GetTitle(), GetLayoutKindLabel(kLayoutSingleAxial));
  EXPECT_TRUE(frame->IsShown());
  EXPECT_TRUE(m_manager->OnLayoutChanged(kLayoutPanoramic));  // it shows an axial view too
  EXPECT_TRUE(frame->GetView()->IsShown());
  m_manager->OnLayoutChanged(kLayoutImplant);  // it does not: the view hides, the frame stays
  EXPECT_FALSE(frame->GetView()->IsShown());
  EXPECT_TRUE(frame->IsShown());

  // A second request re-targets the same frame; a plain 3D view follows the 3D layouts.
  m_manager->OnCreateView(Mode3D(kLayoutSingle3D));
  ASSERT_EQ(m_manager->GetFrames().size(), 1u);
  EXPECT_EQ(Frame(), frame);
  m_manager->OnLayoutChanged(kLayoutOrient);
  EXPECT_EQ(frame->GetLayoutKind(), kLayoutSingle3DOrient);
  m_manager->OnLayoutChanged(kLayout4Views);
  EXPECT_EQ(frame->GetLayoutKind(), kLayoutSingle3D);
}

TEST_F(FloatingViews, KeptOpenFramesStayRegisteredAndClosingSavesTheGeometry) {
  m_manager->OnCreateView(Mode3D(kLayoutSingleCoronal));
  VoruzoFloatingFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  frame->SetSize(120, 80, 320, 240);
  guitest::Pump();
  const wxRect restored = frame->GetRestoredRect();
  // The main window's context of the same volume follows the frame's view.
  ASSERT_NE(GetOrCreateMedicalObject("/tmp/floating-views-volume"), nullptr);
  ZenaraDental::VoruzoParamMedicalObject volume;
  volume.m_key = "/tmp/floating-views-volume";
  frame->GetGraphicalObject()->SetMedicalObject(&volume, true);
  ZenaraDental::VoruzoGraphicalObject mainContext;
  mainContext.SetMedicalObject(&volume, true);
  ClosingListener listener;
  listener.ConnectTo(&mainContext);

  m_manager->SetFramesKeepOpen(true);
  EXPECT_TRUE(m_manager->CloseAllFrames());
  guitest::Pump();
  // Vetoed: still open and still followed by the manager.
  ASSERT_EQ(Frame(), frame);
  EXPECT_TRUE(frame->IsShown());

  EXPECT_EQ(listener.closings, 0);

  // Closed: the contexts of the volume hear the frame's view go, once.
  m_manager->SetFramesKeepOpen(false);
  EXPECT_TRUE(m_manager->CloseAllFrames());
  EXPECT_EQ(Frame(), nullptr);
  EXPECT_EQ(listener.closings, 1);
  ZenaraDental::UnregisterNotificationHandler(&listener);
  guitest::Pump();
  EXPECT_FALSE(m_manager->CloseAllFrames());
  // Saved under every layout kind: the next frame, of any layout, opens there.
  for (int kind : {kLayout4Views, kLayoutSingle3D, kLayoutSingleOrient3}) {
    ZenaraDental::VoruzoParamWnd saved;
    ASSERT_TRUE(saved.Load(wxString::FromUTF8(GetLayoutKindKeyword(kind))));
    EXPECT_EQ(saved.m_width, restored.width);
    EXPECT_EQ(saved.m_height, restored.height);
    EXPECT_EQ(saved.m_x, restored.x);
  }
  m_manager->OnCreateView(Mode3D(kLayoutSingleSagittal));
  ASSERT_NE(Frame(), nullptr);
  EXPECT_EQ(Frame()->GetSize(), restored.GetSize());
  m_manager->CloseAllFrames();
  guitest::Pump();
  ClearMedicalObjects();
}

}  // namespace
