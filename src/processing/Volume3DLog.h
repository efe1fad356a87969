#pragma once
// The one stream that receives the text lines of the volume algorithms (step timings, the
// diffusion's lambda listing and iteration messages). It is the standard output stream unless
// the program redirects it (tests capture it) or silences it.

#include <ostream>

// The current stream; a silenced log answers a stream that discards everything.
std::ostream& Volume3DLog();
// Null silences the log; the stream must outlive its use. Returns the previous stream (null
// when the log was silenced). Set it while no volume algorithm runs.
std::ostream* SetVolume3DLogStream(std::ostream* stream);
