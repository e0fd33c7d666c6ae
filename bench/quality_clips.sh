# The clean clips of the quality measurements, sourced by bench/quality.sh and
# by the tests that run the plug-ins on the same footage. Each function
# clean_CASE OUT.y4m writes the clip of one case; they read $clip (the
# footage), $frames, $credits_frames, $font and $root, and run ffmpeg as
# "${ff[@]}".

clean_progressive() {
  "${ff[@]}" -i "$clip" -an -frames:v "$frames" -pix_fmt yuv420p -f yuv4mpegpipe "$1"
}
# The top field from the first frame, the bottom field from the second,
# without vertical smoothing.
clean_interlaced() {
  "${ff[@]}" -i "$clip" -an -vf interlace=scan=tff:lowpass=off -frames:v "$frames" -pix_fmt yuv420p \
    -f yuv4mpegpipe "$1"
}

# DejaVu Serif Bold 22 px, white on black, scrolling up 1.33 pixels a frame;
# drawtext puts each frame's text on a whole row, so it moves by 1 or 2 rows.
# The case that shows what motion-compensated neighbours are for.
clean_credits() {
  "${ff[@]}" -f lavfi -i "color=c=black:s=720x480:r=30000/1001" \
    -vf "drawtext=fontfile=$font:fontsize=22:fontcolor=white:line_spacing=8:textfile=$root/bench/credits.txt:x=(w-text_w)/2:y=20-1.33*n" \
    -frames:v "$credits_frames" -pix_fmt yuv420p -f yuv4mpegpipe "$1"
}
