#pragma once

#include <cstdio>
#include <string>

#include <VapourSynth4.h>

// A Y4M file as a clip, and a clip written as a Y4M file, for the host.

// The frames of the Y4M file at `path` as a clip, read into memory first:
// each frame carries _FieldBased from the stream's interlace tag (It 2, Ib 1,
// Ip 0), _ColorRange from its range (full 0, limited 1) and TestFrame, its
// number. Null, with `error` set, when the file is not a Y4M stream.
VSNode* Y4mFileClip(const std::string& path, VSCore* core, const VSAPI* vsapi, std::string* error);

// Writes every frame of `node` to `file` as Y4M, frames requested `ahead`
// at a time, in order. Returns an empty string, or the message of the first
// frame that failed (every frame before it written).
std::string WriteY4mClip(VSNode* node, int ahead, std::FILE* file, const VSAPI* vsapi);
