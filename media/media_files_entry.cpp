/*
 * Gives the caller both Open functions in one static table.
 */
#include "media/libav_files.h"

extern "C" __attribute__((visibility("default"))) const MediaFiles* RokinaMediaFiles() {
    static constexpr MediaFiles kFiles{&LibavSource::Open, &LibavSink::Open};
    return &kFiles;
}
