# shellcheck shell=bash
# Sourced by the benchmarks' run scripts: the media they measure, made once into their
# BENCH_DIR, never into the tree.
#   A.mp4      120 s of 1080p30 H.264 High (test pattern with noise, GOP 60, B-frames) and
#              AAC-LC stereo, with faststart; about 3 minutes of encoding on 2 cores
#   smoke.mp4  with BENCH_SMOKE=1: 50 s at 640x360 with the same structure, made in seconds,
#              for seeing that a benchmark runs and that its checks hold; its figures mean
#              nothing
#   B.mp4      the same 120 s at 1280x720, 1.5 Mb/s (bench_clip DIR small)
# The video rate is 4 Mb/s so that two hours of A.mp4 stay below the 4 GiB a kivo file can hold
# (bench_long); two hours of B.mp4 stay below the 2 GiB a playback accepts (bench_long_small).

# Makes the clip in DIR when it is missing and prints its path.
#   bench_clip DIR [small]
# With "small": B.mp4, the same 120 s at 1280x720 and 1.5 Mb/s (about 2 minutes of encoding),
# the picture of bench_long_small's 2 hours.
bench_clip() {
  local dir=$1 name=A size=1920x1080 seconds=120 preset=medium rate=4M maxrate=4800k
  if [ "${2:-}" = small ]; then
    name=B size=1280x720 rate=1500k maxrate=1800k
  fi
  if [ "${BENCH_SMOKE:-0}" = 1 ]; then
    name=smoke size=640x360 seconds=50 preset=veryfast
  fi
  local out=$dir/$name.mp4
  if [ ! -s "$out" ]; then
    echo "bench: encoding the $seconds s clip $name.mp4" >&2
    ffmpeg -v error -nostdin -y -f lavfi -i "testsrc2=size=$size:rate=30,noise=alls=14:allf=t+u" \
      -f lavfi -i "aevalsrc='0.3*sin(2*PI*440*t)+0.05*(random(0)*2-1)|0.3*sin(2*PI*554*t)+0.05*(random(1)*2-1)':s=44100:c=stereo" \
      -t "$seconds" -map 0:v -map 1:a -c:v libx264 -preset "$preset" -profile:v high -pix_fmt yuv420p \
      -b:v "$rate" -maxrate "$maxrate" -bufsize 8M -g 60 -keyint_min 60 -sc_threshold 0 -bf 3 \
      -c:a aac -profile:a aac_low -b:a 128k -ar 44100 -ac 2 -movflags +faststart "$dir/$name.tmp.mp4"
    mv "$dir/$name.tmp.mp4" "$out"
  fi
  echo "$out"
}

# Packs MP4 with the kivo tool into the kivo file beside it when that is missing or older, and
# prints its path.
#   bench_pack KIVO_TOOL MP4
bench_pack() {
  local out=${2%.mp4}.kivo
  if [ ! -s "$out" ] || [ "$out" -ot "$2" ]; then
    echo "bench: packing $(basename "$2")" >&2
    "$1" pack "$2" "$out"
  fi
  echo "$out"
}

# Makes the 2-hour file in DIR when it is missing (and the clip it loops) and prints its path:
#   S.m4a    2 hours of AAC-LC stereo (a sine), about a minute of encoding
#   C.mp4    2 hours: A.mp4's video looped by stream copy with S.m4a, with faststart
#   bench_long DIR
bench_long() {
  local dir=$1 clip
  clip=$(bench_clip "$dir")
  bench_sound "$dir"
  if [ ! -s "$dir/C.mp4" ]; then
    echo "bench: making the 2-hour file by stream copy" >&2
    bench_loop "$clip" "$dir/S.m4a" "$dir/C.mp4"
  fi
  echo "$dir/C.mp4"
}

# The 2-hour file a playback accepts (the player refuses files of 2 GiB and more, and C.mp4 is
# 3.7 GB): B.mp4's 720p video looped with S.m4a, about 1.5 GB. Made when missing; prints its
# path.
#   bench_long_small DIR
bench_long_small() {
  local dir=$1 clip
  clip=$(bench_clip "$dir" small)
  bench_sound "$dir"
  if [ ! -s "$dir/L.mp4" ]; then
    echo "bench: making the 2-hour 720p file by stream copy" >&2
    bench_loop "$clip" "$dir/S.m4a" "$dir/L.mp4"
  fi
  echo "$dir/L.mp4"
}

# S.m4a in DIR when it is missing.
bench_sound() {
  local dir=$1
  # Looping the clip's audio would leave a short packet and a timestamp jump at every seam,
  # which pack rightly refuses: the two hours of sound are encoded in one piece instead.
  if [ ! -s "$dir/S.m4a" ]; then
    echo "bench: encoding two hours of sound" >&2
    ffmpeg -v error -nostdin -y -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 7200 \
      -c:a aac -profile:a aac_low -b:a 128k -ac 2 "$dir/S.tmp.m4a"
    mv "$dir/S.tmp.m4a" "$dir/S.m4a"
  fi
}

# Two hours of CLIP's video looped by stream copy with SOUND, with faststart, into OUT.
#   bench_loop CLIP SOUND OUT
bench_loop() {
  ffmpeg -v error -nostdin -y -stream_loop -1 -i "$1" -i "$2" -map 0:v -map 1:a \
    -t 7200 -c copy -movflags +faststart "${3%.mp4}.tmp.mp4"
  mv "${3%.mp4}.tmp.mp4" "$3"
}
