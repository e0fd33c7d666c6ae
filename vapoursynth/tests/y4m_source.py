"""A Y4M file as a VapourSynth clip, for the test and benchmark scripts
(VapourSynth has no file source of its own). The file is mapped into memory;
each frame's planes are copied row by row into frames of a blank clip of the
same format. The
interlace tag becomes each frame's _FieldBased property (It 2, Ib 1, Ip 0)
and XCOLORRANGE its _ColorRange (FULL 0, LIMITED 1)."""

import ctypes
import mmap
import re

import vapoursynth as vs

_CHROMA = {  # the C tag without its depth: (subsampling w, subsampling h), None for mono
    "420jpeg": (1, 1), "420mpeg2": (1, 1), "420paldv": (1, 1), "420": (1, 1),
    "422": (1, 0), "444": (0, 0), "411": (2, 0), "mono": None,
}


def _format(colour):
    match = re.fullmatch(r"(420jpeg|420mpeg2|420paldv|420|422|444|411|mono)p?(\d*)", colour)
    return _CHROMA[match.group(1)], int(match.group(2) or 8)


def y4m_clip(core, path):
    with open(path, "rb") as file:
        data = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_COPY)
    first_byte = ctypes.c_char.from_buffer(data)  # holds the mapping for as long as the clip lives
    address = ctypes.addressof(first_byte)
    header_end = data.find(b"\n")
    fields = data[:header_end].decode("ascii").split(" ")[1:]
    params = {f[0]: f[1:] for f in fields}
    width, height = int(params["W"]), int(params["H"])
    subsampling, depth = _format(params.get("C", "420jpeg"))
    fps_num, fps_den = (int(x) for x in params.get("F", "25:1").split(":"))
    props = {}
    field_based = {"t": 2, "b": 1, "p": 0}.get(params.get("I", "?"))
    if field_based is not None:
        props["_FieldBased"] = field_based
    for field in fields:
        if field.startswith("XCOLORRANGE="):
            props["_ColorRange"] = 0 if field.endswith("FULL") else 1

    if subsampling is None:
        fmt = core.query_video_format(vs.GRAY, vs.INTEGER, depth, 0, 0)
        planes = [(width, height)]
    else:
        sw, sh = subsampling
        fmt = core.query_video_format(vs.YUV, vs.INTEGER, depth, sw, sh)
        chroma = (-(-width >> sw), -(-height >> sh))
        planes = [(width, height), chroma, chroma]
    sample = 2 if depth > 8 else 1
    frame_bytes = sum(w * h * sample for w, h in planes)

    offsets = []
    at = header_end + 1
    while at < len(data):
        at = data.find(b"\n", at) + 1
        offsets.append(at)
        at += frame_bytes

    blank = core.std.BlankClip(width=width, height=height, format=fmt.id, length=len(offsets),
                               fpsnum=fps_num, fpsden=fps_den, keep=True)

    def fill(n, f, mapping=first_byte):
        out = f.copy()
        at = offsets[n]
        for p, (w, h) in enumerate(planes):
            row_bytes = w * sample
            stride = out.get_stride(p)
            base = ctypes.cast(out.get_write_ptr(p), ctypes.c_void_p).value
            if stride == row_bytes:
                ctypes.memmove(base, address + at, row_bytes * h)
            else:
                for r in range(h):
                    ctypes.memmove(base + r * stride, address + at + r * row_bytes, row_bytes)
            at += row_bytes * h
        for key, value in props.items():
            out.props[key] = value
        out.props["TestFrame"] = n
        return out

    return core.std.ModifyFrame(blank, blank, fill)
