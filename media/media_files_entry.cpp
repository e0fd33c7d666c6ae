#include "media/media_file.h"

extern "C" __attribute__((visibility("default"))) const MediaFiles* RokinaMediaFiles() {
    static constexpr MediaFiles kFiles{&MediaSource::Open, &MediaSink::Open};
    return &kFiles;
}
