# shellcheck shell=bash
# Sourced by the benchmarks' run scripts: the media they measure, made once into their
# BENCH_DIR, never into the tree.
#   A.mp4      120 s of 1080p30 H.264 High (test pattern with noise, GOP 60, B-frames) and
#              AAC-LC stereo, with faststart; about 3 minutes of encoding on 2 cores
#   smoke.mp4  with BENCH_SMOKE=1: 50 s at 640x360 with the same structure, made in seconds,
#              for seeing that a benchmark runs and that its checks hold; its figures mean
#              nothing
# The video rate is 4 Mb/s so that two hours of A.mp4 stay below the 4 GiB a kivo file can hold.

# Makes the clip in DIR when it is missing and prints its path.
#   bench_clip DIR
bench_clip() {
  local dir=$1 name=A size=1920x1080 seconds=120 preset=medium
  if [ "${BENCH_SMOKE:-0}" = 1 ]; then
    name=smoke size=640x360 seconds=50 preset=veryfast
  fi
  local out=$dir/$name.mp4
  if [ ! -s "$out" ]; then
    echo "bench: encoding the $seconds s clip $name.mp4" >&2
    ffmpeg -v error -nostdin -y -f lavfi -i "testsrc2=size=$size:rate=30,noise=alls=14:allf=t+u" \
      -f lavfi -i "aevalsrc='0.3*sin(2*PI*440*t)+0.05*(random(0)*2-1)|0.3*sin(2*PI*554*t)+0.05*(random(1)*2-1)':s=44100:c=stereo" \
      -t "$seconds" -map 0:v -map 1:a -c:v libx264 -preset "$preset" -profile:v high -pix_fmt yuv420p \
      -b:v 4M -maxrate 4800k -bufsize 8M -g 60 -keyint_min 60 -sc_threshold 0 -bf 3 \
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
  # Looping the clip's audio would leave a short packet and a timestamp jump at every seam,
  # which pack rightly refuses: the two hours of sound are encoded in one piece instead.
  if [ ! -s "$dir/S.m4a" ]; then
    echo "bench: encoding two hours of sound" >&2
    ffmpeg -v error -nostdin -y -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 7200 \
      -c:a aac -profile:a aac_low -b:a 128k -ac 2 "$dir/S.tmp.m4a"
    mv "$dir/S.tmp.m4a" "$dir/S.m4a"
  fi
  if [ ! -s "$dir/C.mp4" ]; then
    echo "bench: making the 2-hour file by stream copy" >&2
    ffmpeg -v error -nostdin -y -stream_loop -1 -i "$clip" -i "$dir/S.m4a" -map 0:v -map 1:a \
      -t 7200 -c copy -movflags +faststart "$dir/C.tmp.mp4"
    mv "$dir/C.tmp.mp4" "$dir/C.mp4"
  fi
  echo "$dir/C.mp4"
}
