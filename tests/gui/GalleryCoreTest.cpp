// The gallery's core without a display: the orientation of DICOM frames, the thumbnail size of
// a reduced image, and the states of the file queue.
#include <gtest/gtest.h>

#include <wx/image.h>

#include "gui/gallery/core/FilenamesQueue.h"
#include "gui/gallery/core/ImageOrientation.h"
#include "gui/gallery/core/Thumbnail.h"

using namespace Gallery::Core;
using namespace Gallery::Core::ImageOrientation;

namespace {

struct SnapCase {
  double in[3];
  double out[3];
};

void ExpectDirection(const double* got, const double* want) {
  for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], want[k]) << "component " << k;
}

}  // namespace

TEST(GalleryOrientation, SnapsEachDirectionToItsAxisWithExactComparisons) {
  const SnapCase cases[] = {
      {{0.98, 0.17, 0}, {1, 0, 0}},
      {{0.7071, 0.7071, 0}, {0, 1, 0}},    // a tie between x and y: y is tested first
      {{0.6, 0.6, 0.3}, {0, 0, 1}},        // equal x and y make z the reference
      {{0, 0, -1}, {0, 0, -1}},            // negative reference: left as it is
      {{0.1, 0.1, -0.99}, {0.1, 0.1, -0.99}},
      {{0, 0, 0}, {0, 0, 1}},
      {{-0.2, 0.3, -0.95}, {0, 0, -1}},
  };
  for (const SnapCase& c : cases) {
    OrientationVector v(c.in[0], c.in[1], c.in[2], c.in[0], c.in[1], c.in[2]);
    v.SnapToAxes();
    SCOPED_TRACE(::testing::Message() << c.in[0] << ", " << c.in[1] << ", " << c.in[2]);
    ExpectDirection(v.row, c.out);
    ExpectDirection(v.column, c.out);
  }
}

TEST(GalleryOrientation, MirrorFlagsFollowTheViewOrientation) {
  struct Case {
    bool frontToBack, headToFeet;
    double row[3], column[3];
    int flags;
    int overlay;
  } cases[] = {
      {true, true, {1, 0, 0}, {0, 1, 0}, MirrorVertical, 0},
      {true, true, {-1, 0, 0}, {0, 0, -1}, MirrorHorizontal, 3},
      {true, true, {0, 1, 0}, {0, 0, 1}, MirrorVertical, 0},
      {true, true, {1, 0, 0}, {0, 0, -1}, MirrorNone, 2},
      {true, false, {1, 0, 0}, {0, -1, 0}, MirrorVertical, 0},
      {true, false, {1, 0, 0}, {0, 1, 0}, MirrorNone, 2},
      {false, false, {1, 0, 0}, {0, 1, 0}, MirrorHorizontal | MirrorVertical, 1},
  };
  for (const Case& c : cases) {
    const OrientationVector v(c.row[0], c.row[1], c.row[2], c.column[0], c.column[1], c.column[2]);
    const int flags = ImageOrientationProcessor(c.frontToBack, c.headToFeet).GetFlags(v);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(OverlayOrientation(flags), c.overlay);
  }
}

TEST(GalleryOrientation, MirroringBothWaysIsAHalfTurnAndNoneLeavesTheImage) {
  auto image = std::make_shared<wxImage>(2, 2);
  image->SetRGB(0, 0, 255, 0, 0);  // red top left
  const wxImage original = *image;
  EXPECT_FALSE(ApplyMirrorFlags(image, MirrorNone));
  EXPECT_FALSE(ApplyMirrorFlags(image, 0));
  EXPECT_FALSE(ApplyMirrorFlags(nullptr, MirrorVertical));
  EXPECT_EQ(image->GetRed(0, 0), 255);
  ASSERT_TRUE(ApplyMirrorFlags(image, MirrorVertical | MirrorHorizontal));
  EXPECT_EQ(image->GetRed(1, 1), 255);
  EXPECT_EQ(image->GetRed(0, 0), 0);
  EXPECT_EQ(original.GetRed(0, 0), 255);  // the image it was copied from is untouched
}

TEST(GalleryThumbnail, ReducedSizesKeepTheAspectWithTheLongerSideOnTheBox) {
  struct Case {
    int w, h, wantW, wantH;
  } cases[] = {{640, 480, 128, 96}, {480, 640, 96, 128}, {300, 300, 128, 128},
               {1000, 333, 128, 43}, {64, 32, 128, 64}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    Reduce::ReducedSize(128, 128, true, c.w, c.h, &w, &h);
    EXPECT_EQ(w, c.wantW) << c.w << " x " << c.h;
    EXPECT_EQ(h, c.wantH) << c.w << " x " << c.h;
    auto image = std::make_shared<wxImage>(c.w, c.h);
    ASSERT_TRUE(Reduce(128, 128, true).Process(image));
    EXPECT_EQ(image->GetWidth(), c.wantW);
    EXPECT_EQ(image->GetHeight(), c.wantH);
  }
  // Non-square pixels: the thumbnail keeps the proportions of what the frame shows (a coronal
  // capture of 512 columns 0.25 mm apart and 400 rows 0.5 mm apart is 128 mm wide, 200 mm high).
  struct Spaced {
    int w, h;
    double aspect;  // row distance over column distance
    int wantW, wantH;
  } spaced[] = {{512, 400, 2.0, 82, 128}, {512, 400, 0.5, 128, 50}, {400, 400, 1.0, 128, 128},
                {512, 400, 0.0, 128, 100}};
  for (const Spaced& c : spaced) {
    auto image = std::make_shared<wxImage>(c.w, c.h);
    ASSERT_TRUE(Reduce(128, 128, true, c.aspect).Process(image));
    EXPECT_EQ(image->GetWidth(), c.wantW) << c.w << " x " << c.h << " aspect " << c.aspect;
    EXPECT_EQ(image->GetHeight(), c.wantH) << c.w << " x " << c.h << " aspect " << c.aspect;
  }
  std::shared_ptr<wxImage> none;
  EXPECT_FALSE(Reduce(128, 128, true).Process(none));
  // A side that would round to nothing keeps one pixel.
  auto thin = std::make_shared<wxImage>(1000, 1);
  ASSERT_TRUE(Reduce(128, 128, true).Process(thin));
  EXPECT_EQ(thin->GetHeight(), 1);
}

TEST(GalleryQueue, StatesOfAddedPoppedAndCancelledFiles) {
  FilenamesQueue& queue = FilenamesQueue::Instance();
  const std::string a = "/gallery-queue-test/a.dcm", b = "/gallery-queue-test/b.png";
  int state = -1;
  EXPECT_FALSE(queue.GetState(a, &state));
  EXPECT_EQ(state, NotQueued);
  EXPECT_FALSE(queue.GetState(std::string(), &state));  // an idle worker's name
  EXPECT_EQ(state, NotQueued);

  queue.Add(a, KindDicom);
  queue.Add(a, KindDicom);  // still queued: one entry
  queue.Add(b, KindImage);
  ASSERT_TRUE(queue.GetState(a, &state));
  EXPECT_EQ(state, Queued);

  // Oldest first; a taken entry is Loading and is not taken again.
  std::vector<std::string> popped;
  std::shared_ptr<Thumbnail> t;
  while (queue.PopNext(t)) popped.push_back(t->GetFileName());
  ASSERT_GE(popped.size(), 2u);
  const auto posA = std::find(popped.begin(), popped.end(), a);
  const auto posB = std::find(popped.begin(), popped.end(), b);
  ASSERT_NE(posA, popped.end());
  EXPECT_LT(posA, posB);
  EXPECT_EQ(std::count(popped.begin(), popped.end(), a), 1);
  queue.GetState(a, &state);
  EXPECT_EQ(state, Loading);
  queue.Add(a, KindDicom);  // loading or loaded: not loaded again
  EXPECT_FALSE(queue.PopNext(t));

  // Cancelled, then added again: queued again with its thumbnail emptied, and a loader still
  // finishing a step of the cancelled load cannot add to it.
  std::shared_ptr<Thumbnail> first;
  queue.Add("/gallery-queue-test/c.dcm", KindDicom);
  ASSERT_TRUE(queue.PopNext(first));
  const unsigned cancelledLoad = first->GetLoad();
  DicomInfo info;
  info.columns = 4;
  info.numberOfFrames = 2;
  ASSERT_TRUE(first->SetInfo(info, cancelledLoad));
  ASSERT_TRUE(first->SetOverlays({{"0", "<overlay/>"}}, cancelledLoad));
  ASSERT_TRUE(first->AppendFrame(std::make_shared<wxImage>(4, 4), cancelledLoad));
  queue.Cancel(first->GetFileName());
  queue.GetState(first->GetFileName(), &state);
  EXPECT_EQ(state, Cancelled);
  queue.Add(first->GetFileName(), KindDicom);
  queue.GetState(first->GetFileName(), &state);
  EXPECT_EQ(state, Queued);
  std::shared_ptr<Thumbnail> again;
  ASSERT_TRUE(queue.PopNext(again));
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->GetFrameCount(), 0u);
  EXPECT_TRUE(again->GetOverlays().empty());
  EXPECT_EQ(again->GetInfo().columns, 0);
  EXPECT_EQ(again->GetInfo().numberOfFrames, 0);
  EXPECT_FALSE(again->AppendFrame(std::make_shared<wxImage>(4, 4), cancelledLoad));
  EXPECT_FALSE(again->SetInfo(info, cancelledLoad));
  EXPECT_EQ(again->GetFrameCount(), 0u);
  EXPECT_EQ(again->GetInfo().columns, 0);
  EXPECT_TRUE(again->AppendFrame(std::make_shared<wxImage>(4, 4), again->GetLoad()));
  EXPECT_EQ(again->GetFrameCount(), 1u);

  queue.CancelAll();
  queue.GetState(b, &state);
  EXPECT_EQ(state, Cancelled);
}
