/*
 * Declares the function tables through which the kit is called and the variant class that relies
 * on them. A table stores its entries as untyped function pointers: Init fills them, Version calls
 * the first, and Entry casts one back to its real type for a call. The getters hand out one shared
 * table per domain, and IsAvailable judges those tables by presence and version. The variant class
 * overrides only part of the operations, and the others keep the bodies it inherits from
 * BufferToolsMMX.
 */
#pragma once
// The optimised variant: the processor-optimised primitives kit reached through five
// tables of entry points. Where a table cannot be bound the variant answers unavailable
// and the instance falls back to the SSE or portable variant. Operations the kit has no
// entry for run the SSE variant's bodies.

#include <string>

#include "processing/BufferToolsMMX.h"

// The version record a domain's version query returns.
struct KitVersionRecord {
  // Only major and minor take part in IsAtLeast; the two build numbers are merely printed by
  // ToText.
  int32_t major = 0;
  int32_t minor = 0;
  int32_t majorBuild = 0;
  int32_t build = 0;
  // Four separate characters with no guaranteed terminator, so do not treat them as a C string.
  // Neither IsAtLeast nor ToText reads them.
  char targetCpu[4] = {0, 0, 0, 0};
  // The three texts are borrowed pointers that the record does not free. They default to empty,
  // and ToText also accepts null in them.
  const char* name = "";
  const char* version = "";
  const char* buildDate = "";
};

namespace KitVersion {
// The record exists and is version major.minor or newer.
bool IsAtLeast(const KitVersionRecord* record, int32_t major, int32_t minor);
// "name version date major.minor.majorBuild.build"; empty for no record.
std::string ToText(const KitVersionRecord* record);
}  // namespace KitVersion

using KitEntry = void (*)();
using KitVersionQuery = const KitVersionRecord* (*)();

// The interface common to the tables. Callers receive the concrete table types from the getters,
// since Version and Entry are not available at this level.
class API_Base {
 public:
  // Virtual, so deleting a table through a base pointer also runs the derived destructor.
  virtual ~API_Base() = default;
  virtual const char* GetLibraryKind() = 0;
  virtual const char* GetLinkage() = 0;
  // Must be called before the entries are used. On false the holder deletes the table and its
  // getter returns null from then on.
  virtual bool Init() = 0;
};

// A statically linked kit.
class API_Static : public API_Base {
 public:
  const char* GetLibraryKind() override;
  const char* GetLinkage() override;
};

// One domain of the kit: `Count` entries, entry 1 (index 0) being the version query.
template <int Count>
class API_Table : public API_Static {
 public:
  // Lets code learn the table size from the type, without an object.
  static constexpr int kEntryCount = Count;

  const KitVersionRecord* Version() const {
    // The entry must be cast back to its true signature before the call, as calling through
    // another function type is undefined. An unbound first entry gives null, which IsAtLeast
    // treats as too old.
    return entry[0] ? reinterpret_cast<KitVersionQuery>(entry[0])() : nullptr;
  }

  // Entry `number` (counted from 1) as a function of type Fn.
  template <class Fn>
  Fn Entry(int number) const {
    // The number is not checked: it must lie between 1 and Count, so Entry(109) on the image table
    // reads entry[108], its last. Fn must match the bound function exactly, because the cast hides
    // any mismatch from the compiler.
    return reinterpret_cast<Fn>(entry[number - 1]);
  }

  // Starts out all null, so a table that has not been through Init reports no version instead of
  // calling a stray address.
  KitEntry entry[Count] = {};
};

// Each table's Init binds every entry to the kit's functions.
class API_IPPI : public API_Table<109> {  // image processing
 public:
  // This is the one table the variant cannot do without: if it returns false, GetApiIppi gives
  // null and TablesAcceptable rejects the whole set.
  bool Init() override;
};
class API_IPPJ : public API_Table<2> {  // JPEG
 public:
  // A failure here does not make the variant unavailable, since only an existing table has its
  // version checked. With 2 entries, one remains besides the version query.
  bool Init() override;
};
class API_IPPCV : public API_Table<5> {  // computer vision
 public:
  // Entry 1 is the version query, so the operations use numbers 2 to 5.
  bool Init() override;
};
class API_IPPCC : public API_Table<5> {  // colour conversion
 public:
  // The same size as the computer vision table but a distinct type, so the two cannot be mixed up
  // when passed to TablesAcceptable.
  bool Init() override;
};
class API_IPPS : public API_Table<19> {  // signal processing
 public:
  // Numbers 2 to 19 are the operations. As with the other optional tables, false leaves the
  // variant available.
  bool Init() override;
};

namespace zdkit {
// The version record every domain's version query answers: major 7 or newer.
const KitVersionRecord* KitVersionRecordOf();
// Lets a test present another record (an old kit) in every domain's version query; null
// restores the kit's own. Returns the previous override.
const KitVersionRecord* SetVersionRecordOverride(const KitVersionRecord* record);
}  // namespace zdkit

// The tables, created on first request and kept for the process; null when a table
// could not be bound (never requested again).
API_IPPI* GetApiIppi();
// Null from this getter or the three after it is accepted by TablesAcceptable, so code using these
// tables can meet null even when IsAvailable answers true.
API_IPPJ* GetApiIppj();
API_IPPCV* GetApiIppcv();
API_IPPCC* GetApiIppcc();
API_IPPS* GetApiIpps();

// The kit's processor dispatch set-up.
bool InitKitDispatch();

// Inherits the SSE variant and replaces selected operations. Each replacement is marked override,
// so a changed signature in the base class breaks the build here instead of quietly leaving the
// inherited body in use. The class adds no data members; the tables it depends on are shared by
// the whole process.
class BufferToolsIPP : public BufferToolsMMX {
 public:
  // The option is passed on unchanged to BufferToolsMMX. Construction does not test the tables, so
  // IsAvailable has to be asked separately.
  explicit BufferToolsIPP(uint8_t option);

  // Returns a pointer into a static string that the caller must not free. A mutex guards its
  // construction, so threads may call this at the same time.
  const char* GetDescription() override;
  const char* GetName() override { return "IPP"; }
  int32_t GetType() override { return 2; }
  // Answers "Static Lib" from the image table, or an empty text when that table is null. It never
  // returns a null pointer.
  const char* GetLinkage() override;
  // The first call creates all five tables, so it can cost more than later ones. Versions are
  // compared with 6.1: an image table at 6.0 makes the answer false, one at 7.0 passes.
  bool IsAvailable() override;

  // Operations handed to the kit.
  bool FilterBox8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                   const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool FilterBox16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
                    const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  // Source and destination steps are separate arguments here and in the neighbouring filters, so
  // the two buffers may have different row spacing.
  bool Erode8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
               const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool Erode16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
                const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool Dilate8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool Dilate16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
                 const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool FilterMedian8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                      const int32_t& n, const int32_t& srcStep, const int32_t& dstStep) override;
  bool FilterMedian16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                       const int32_t& height, const int32_t& n, const int32_t& srcStep,
                       const int32_t& dstStep) override;
  bool MorphGradient8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                       const int32_t& height, const int32_t& n, const int32_t& srcStep,
                       const int32_t& dstStep) override;
  bool MorphGradient16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                        const int32_t& height, const int32_t& n, const int32_t& srcStep,
                        const int32_t& dstStep) override;
  // Integer weights come with a divisor so that they can express fractions: weights 1, 2, 1 over 4
  // stand for 0.25, 0.5, 0.25.
  bool Convolve8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                  const int32_t* kernel, const int32_t& kw, const int32_t& kh,
                  const int32_t& divisor, const int32_t& ax, const int32_t& ay,
                  const int32_t& srcStep, const int32_t& dstStep) override;
  bool Convolve16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
                   const int32_t* kernel, const int32_t& kw, const int32_t& kh,
                   const int32_t& divisor, const int32_t& ax, const int32_t& ay,
                   const int32_t& srcStep, const int32_t& dstStep) override;
  // The signed form exists only for 16-bit samples; its weights and divisor have the same types as
  // in the unsigned forms.
  bool Convolve16s(const int16_t* src, int16_t* dst, const int32_t& width, const int32_t& height,
                   const int32_t* kernel, const int32_t& kw, const int32_t& kh,
                   const int32_t& divisor, const int32_t& ax, const int32_t& ay,
                   const int32_t& srcStep, const int32_t& dstStep) override;
  // Takes no divisor, since float weights can hold fractions themselves. A caller moving from the
  // integer forms must scale the kernel beforehand.
  bool Convolve32f(const float* src, float* dst, const int32_t& width, const int32_t& height,
                   const float* kernel, const int32_t& kw, const int32_t& kh, const int32_t& ax,
                   const int32_t& ay, const int32_t& srcStep, const int32_t& dstStep) override;
  // One step serves all three planes of a triple, so planes with different row spacing cannot be
  // passed in one call. The same holds for the other conversions between triples.
  bool RGB2YUV(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
               const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) override;
  bool YUV2RGB(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
               const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) override;
  // Writes to a single 8-bit plane, so the destination is a plain pointer and not a triple.
  bool RGB2Y(const PlaneTriple* src, uint8_t* dst, const int32_t& width, const int32_t& height,
             const int32_t& srcStep, const int32_t& dstStep) override;
  bool RGB2HLS(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
               const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) override;
  bool HLS2RGB(const PlaneTriple* src, const PlaneTriple* dst, const int32_t& width,
               const int32_t& height, const int32_t& srcStep, const int32_t& dstStep) override;
  // Only the 8-bit count is replaced; CountInRange16u keeps its inherited body. The portable body
  // returns -1 on bad arguments, and callers that test for a negative count depend on that.
  int32_t CountInRange8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                         const int32_t& low, const int32_t& high, const int32_t& step) override;
  // As with the count, the 16-bit form is not replaced. The portable body gives 0 for failure, so
  // a caller needing to tell that from no hits should use the count.
  float PercentInRange8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                         const int32_t& low, const int32_t& high, const int32_t& step) override;
  // There is no error result: the portable body returns 0 for a null source or an empty region,
  // the same value as for an all-zero region.
  float Mean8u(const uint8_t* src, const int32_t& width, const int32_t& height,
               const int32_t& step) override;
  float Mean16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                const int32_t& step) override;
  // The portable body requires both output pointers and computes the population deviation,
  // dividing by the sample count and not by one less. Samples 2 and 4 therefore give 1, not 1.41.
  bool MeanStdDev8u(const uint8_t* src, const int32_t& width, const int32_t& height, float* mean,
                    float* deviation, const int32_t& step) override;
  bool MeanStdDev16u(const uint16_t* src, const int32_t& width, const int32_t& height, float* mean,
                     float* deviation, const int32_t& step) override;
  // The portable body answers false for an empty region and leaves the output unwritten, so check
  // the result before reading it.
  bool Min8u(const uint8_t* src, const int32_t& width, const int32_t& height, uint8_t* minimum,
             const int32_t& step) override;
  bool Min16u(const uint16_t* src, const int32_t& width, const int32_t& height, uint16_t* minimum,
              const int32_t& step) override;
  // Negative samples are valid here, so a scan may not stop at 0 as it can for the unsigned forms.
  bool Min32f(const float* src, const int32_t& width, const int32_t& height, float* minimum,
              const int32_t& step) override;
  bool Max8u(const uint8_t* src, const int32_t& width, const int32_t& height, uint8_t* maximum,
             const int32_t& step) override;
  bool Max16u(const uint16_t* src, const int32_t& width, const int32_t& height, uint16_t* maximum,
              const int32_t& step) override;
  bool Max32f(const float* src, const int32_t& width, const int32_t& height, float* maximum,
              const int32_t& step) override;
  // One call in place of separate minimum and maximum calls, which would each scan the region. The
  // portable body needs both output pointers to be non-null.
  bool MinMax8u(const uint8_t* src, const int32_t& width, const int32_t& height, uint8_t* minimum,
                uint8_t* maximum, const int32_t& step) override;
  bool MinMax16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                 uint16_t* minimum, uint16_t* maximum, const int32_t& step) override;
  bool MinMax32f(const float* src, const int32_t& width, const int32_t& height, float* minimum,
                 float* maximum, const int32_t& step) override;
  // The step comes before the outputs here, unlike in the other statistics. The counters array
  // must have room for binCount entries, which the portable body clears before counting.
  bool Histogram8u(const uint8_t* src, const int32_t& width, const int32_t& height,
                   const int32_t& step, int32_t* counters, int32_t binCount) override;
  // Full coverage of 16-bit samples takes 65536 bins. With fewer, the portable body leaves larger
  // values uncounted and still returns true.
  bool Histogram16u(const uint16_t* src, const int32_t& width, const int32_t& height,
                    const int32_t& step, int32_t* counters, int32_t binCount) override;
  // The value has the sample's own type, so an int argument above 255 is reduced to 8 bits by the
  // compiler before the call.
  bool Fill8u(uint8_t* dst, const int32_t& width, const int32_t& height, const uint8_t& value,
              const int32_t& dstStride) override;
  bool Fill16u(uint16_t* dst, const int32_t& width, const int32_t& height, const uint16_t& value,
               const int32_t& dstStride) override;
  bool Copy8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
              const int32_t& srcStride, const int32_t& dstStride) override;
  bool Copy16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
               const int32_t& srcStride, const int32_t& dstStride) override;
  // The four border sizes are separate, so a frame need not be symmetric.
  bool CopyFrame8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                   const int32_t& left, const int32_t& right, const int32_t& top,
                   const int32_t& bottom, const int32_t& srcStride,
                   const int32_t& dstStride) override;
  bool CopyFrame16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
                    const int32_t& left, const int32_t& right, const int32_t& top,
                    const int32_t& bottom, const int32_t& srcStride,
                    const int32_t& dstStride) override;
  // Source and destination each have their own size and stride, so the two scale factors can
  // differ: 100 by 100 to 200 by 50 doubles the width and halves the height.
  bool Resample8u(const uint8_t* src, uint8_t* dst, const int32_t& srcWidth,
                  const int32_t& srcHeight, const int32_t& dstWidth, const int32_t& dstHeight,
                  const int32_t& mode, const int32_t& srcStride, const int32_t& dstStride,
                  const uint8_t& min, const uint8_t& max) override;
  bool Resample16u(const uint16_t* src, uint16_t* dst, const int32_t& srcWidth,
                   const int32_t& srcHeight, const int32_t& dstWidth, const int32_t& dstHeight,
                   const int32_t& mode, const int32_t& srcStride, const int32_t& dstStride,
                   const uint16_t& min, const uint16_t& max) override;
  // Each limit has its own replacement value, so a replaced sample need not become the limit
  // itself.
  bool ReplaceOutOfRange8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                           const int32_t& height, uint8_t low, uint8_t high, uint8_t valueLow,
                           uint8_t valueHigh, const int32_t& srcStride,
                           const int32_t& dstStride) override;
  bool ReplaceOutOfRange16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                            const int32_t& height, uint16_t low, uint16_t high, uint16_t valueLow,
                            uint16_t valueHigh, const int32_t& srcStride,
                            const int32_t& dstStride) override;
  bool ReplaceOutOfRange32f(const float* src, float* dst, const int32_t& width,
                            const int32_t& height, float low, float high, float valueLow,
                            float valueHigh, const int32_t& srcStride,
                            const int32_t& dstStride) override;
  // Works on a single buffer with a single stride. Only float samples have such a form in this
  // class; the integer forms take a source and a destination.
  bool ReplaceOutOfRangeInPlace32f(float* data, const int32_t& width, const int32_t& height,
                                   float low, float high, float valueLow, float valueHigh,
                                   const int32_t& stride) override;
  // Every 8-bit value fits the wider type, so no sample can be out of range.
  bool Convert8uTo16u(const uint8_t* src, uint16_t* dst, const int32_t& width,
                      const int32_t& height, const int32_t& srcStride,
                      const int32_t& dstStride) override;
  // Samples above 255 have no 8-bit equal, so this direction can lose information and a round trip
  // need not restore the source.
  bool Convert16uTo8u(const uint16_t* src, uint8_t* dst, const int32_t& width,
                      const int32_t& height, const int32_t& srcStride,
                      const int32_t& dstStride) override;
  // The two ranges share only 0 to 127; a sample such as 200 has no signed 8-bit equal.
  bool Convert8uTo8s(const uint8_t* src, int8_t* dst, const int32_t& width, const int32_t& height,
                     const int32_t& srcStride, const int32_t& dstStride) override;
  bool Convert8sTo8u(const int8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                     const int32_t& srcStride, const int32_t& dstStride) override;
  // Values from 32768 upwards, such as 40000, lie outside the signed 16-bit range.
  bool Convert16uTo16s(const uint16_t* src, int16_t* dst, const int32_t& width,
                       const int32_t& height, const int32_t& srcStride,
                       const int32_t& dstStride) override;
  bool Convert16sTo16u(const int16_t* src, uint16_t* dst, const int32_t& width,
                       const int32_t& height, const int32_t& srcStride,
                       const int32_t& dstStride) override;
  // A float holds every integer up to 16777216 exactly, so the conversions from 8-bit and 16-bit
  // samples to float need no rounding.
  bool Convert8uTo32f(const uint8_t* src, float* dst, const int32_t& width, const int32_t& height,
                      const int32_t& srcStride, const int32_t& dstStride) override;
  bool Convert16uTo32f(const uint16_t* src, float* dst, const int32_t& width, const int32_t& height,
                       const int32_t& srcStride, const int32_t& dstStride) override;
  bool Convert16sTo32f(const int16_t* src, float* dst, const int32_t& width, const int32_t& height,
                       const int32_t& srcStride, const int32_t& dstStride) override;
  // Floats may carry fractions, values beyond the target range or NaN, so unlike the widening
  // direction this one cannot preserve every input.
  bool Convert32fTo8u(const float* src, uint8_t* dst, const int32_t& width, const int32_t& height,
                      const int32_t& srcStride, const int32_t& dstStride) override;
  bool Convert32fTo16u(const float* src, uint16_t* dst, const int32_t& width, const int32_t& height,
                       const int32_t& srcStride, const int32_t& dstStride) override;
  bool Convert32fTo16s(const float* src, int16_t* dst, const int32_t& width, const int32_t& height,
                       const int32_t& srcStride, const int32_t& dstStride) override;
  // Three separate strides let both sources and the destination differ in row spacing.
  bool Max2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, const int32_t& width,
                     const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
                     const int32_t& dstStride) override;
  bool Max2Buffers16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                      const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                      const int32_t& src2Stride, const int32_t& dstStride) override;
  bool Min2Buffers8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, const int32_t& width,
                     const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
                     const int32_t& dstStride) override;
  bool Min2Buffers16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                      const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                      const int32_t& src2Stride, const int32_t& dstStride) override;
  // An odd number of quarter turns swaps the dimensions: a 640 by 480 region then needs a
  // destination 480 wide and 640 high, with a stride to match.
  bool RotateQuarter8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                       const int32_t& height, const int32_t& quarterTurns, const int32_t& srcStride,
                       const int32_t& dstStride) override;
  bool RotateQuarter16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                        const int32_t& height, const int32_t& quarterTurns,
                        const int32_t& srcStride, const int32_t& dstStride) override;
  bool Flip8u(const uint8_t* src, uint8_t* dst, const int32_t& width, const int32_t& height,
              const int32_t& flipMode, const int32_t& srcStride, const int32_t& dstStride) override;
  bool Flip16u(const uint16_t* src, uint16_t* dst, const int32_t& width, const int32_t& height,
               const int32_t& flipMode, const int32_t& srcStride,
               const int32_t& dstStride) override;
  // The sum of two buffers is replaced only for float; for integers this class replaces the
  // addition of a constant.
  bool Add32f(const float* src1, const float* src2, float* dst, const int32_t& width,
              const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
              const int32_t& dstStride) override;
  // The value is an int32_t and not a sample, so negative offsets and ones above 255 can be
  // passed.
  bool AddConstant8u(const uint8_t* src, uint8_t* dst, const int32_t& value, const int32_t& width,
                     const int32_t& height, const int32_t& srcStride,
                     const int32_t& dstStride) override;
  bool AddConstant16u(const uint16_t* src, uint16_t* dst, const int32_t& value,
                      const int32_t& width, const int32_t& height, const int32_t& srcStride,
                      const int32_t& dstStride) override;
  bool AddConstant32f(const float* src, float* dst, const float& value, const int32_t& width,
                      const int32_t& height, const int32_t& srcStride,
                      const int32_t& dstStride) override;
  // The distance between two unsigned samples always fits their own type: 10 and 250 give 240. A
  // plain unsigned subtraction would wrap when the second is larger.
  bool AbsoluteDifference8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst,
                            const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                            const int32_t& src2Stride, const int32_t& dstStride) override;
  bool AbsoluteDifference16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst,
                             const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                             const int32_t& src2Stride, const int32_t& dstStride) override;
  // A product of two 8-bit values reaches 255 * 255 = 65025, far past the 8-bit destination, so
  // the result depends on the shift as well as the value.
  bool MultiplyConstant8u(const uint8_t* src, uint8_t* dst, uint8_t value, int32_t shift,
                          const int32_t& width, const int32_t& height, const int32_t& srcStride,
                          const int32_t& dstStride) override;
  // Products reach 65535 * 65535 = 4294836225, which fits 32 unsigned bits but not a signed
  // int32_t.
  bool MultiplyConstant16u(const uint16_t* src, uint16_t* dst, uint16_t value, int32_t shift,
                           const int32_t& width, const int32_t& height, const int32_t& srcStride,
                           const int32_t& dstStride) override;
  bool Multiply8u(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int32_t shift,
                  const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                  const int32_t& src2Stride, const int32_t& dstStride) override;
  bool Multiply16u(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int32_t shift,
                   const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                   const int32_t& src2Stride, const int32_t& dstStride) override;
  // Here products can be negative, and the largest is -32768 * -32768 = 1073741824.
  bool Multiply16s(const int16_t* src1, const int16_t* src2, int16_t* dst, int32_t shift,
                   const int32_t& width, const int32_t& height, const int32_t& src1Stride,
                   const int32_t& src2Stride, const int32_t& dstStride) override;
  // Takes no shift, as a float factor can scale up or down by itself.
  bool MultiplyConstant32f(const float* src, float* dst, const float& value, const int32_t& width,
                           const int32_t& height, const int32_t& srcStride,
                           const int32_t& dstStride) override;
  bool Multiply32f(const float* src1, const float* src2, float* dst, const int32_t& width,
                   const int32_t& height, const int32_t& src1Stride, const int32_t& src2Stride,
                   const int32_t& dstStride) override;
  // Applying the same constant twice restores the samples. With 255 each 8-bit sample is inverted:
  // 10 becomes 245, and 245 becomes 10 again.
  bool XorConstant8u(const uint8_t* src, uint8_t* dst, const uint8_t& value, const int32_t& width,
                     const int32_t& height, const int32_t& srcStride,
                     const int32_t& dstStride) override;
  bool XorConstant16u(const uint16_t* src, uint16_t* dst, const uint16_t& value,
                      const int32_t& width, const int32_t& height, const int32_t& srcStride,
                      const int32_t& dstStride) override;
  // An 8-bit sample can select any of 256 entries, so a shorter table does not cover every input;
  // length tells the body where the table ends.
  bool LookUp8u(const uint8_t* src, uint8_t* dst, const uint8_t* table, int32_t length,
                const int32_t& width, const int32_t& height, const int32_t& srcStride,
                const int32_t& dstStride) override;
  // Covering every 16-bit sample takes 65536 entries, or 128 KiB.
  bool LookUp16u(const uint16_t* src, uint16_t* dst, const uint16_t* table, int32_t length,
                 const int32_t& width, const int32_t& height, const int32_t& srcStride,
                 const int32_t& dstStride) override;

  // The availability test on a given set of tables (null: missing): the image-domain
  // table must exist, and every existing table must be version 6.1 or newer.
  static bool TablesAcceptable(const API_IPPI* ippi, const API_IPPJ* ippj, const API_IPPCV* ippcv,
                               const API_IPPCC* ippcc, const API_IPPS* ipps);
  // The version texts of the existing tables, joined by ", ".
  static std::string DescribeTables(const API_IPPI* ippi, const API_IPPJ* ippj,
                                    const API_IPPCV* ippcv, const API_IPPCC* ippcc,
                                    const API_IPPS* ipps);
};
