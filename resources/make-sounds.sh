#!/usr/bin/env bash
# Generates the two sound effects of Zapotine with sox:
#   Dactylo.wav  typewriter clatter played while the choice is being made
#   caisse.wav   cash-register "ka-ching" played when a film is chosen
# Output: PCM WAV, 22050 Hz, 16-bit, mono.
#
# The output must be byte-identical from one run to the next, because the .wav
# files are committed next to this script: a regenerated file must not show up
# as a change. sox's noise generator and dither are pseudo-random, so every sox
# call runs in repeatable mode (-R: fixed seed) and without dither (-D); the
# "irregular" rhythm of the keys comes from a fixed table, not from chance.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out_dir=${1:-$here}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

readonly rate=22050
fmt=(-r "$rate" -b 16 -c 1 -e signed-integer)

# sox with repeatable seeding and no dither on every call.
sx() { sox -R -D -V1 "$@"; }

# A silence of $2 seconds, written to $1.
silence() { sx -n "${fmt[@]}" "$1" trim 0 "$2"; }

# ---------------------------------------------------------------------------
# Typewriter.
# A key strike = a very short bright noise burst (the type bar hitting the
# platen) over a short low thump (the key bottoming out). Three variants with
# different colour and loudness keep the train from sounding like a machine gun.
# ---------------------------------------------------------------------------
strike() { # name highpass_hz thump_hz volume
    local name=$1 hp=$2 thump=$3 vol=$4
    sx -n "${fmt[@]}" "$work/$name-tick.wav" synth 0.035 whitenoise vol 0.5 \
        highpass "$hp" fade q 0.001 0.035 0.030
    sx -n "${fmt[@]}" "$work/$name-thump.wav" synth 0.045 sine "$thump" \
        fade q 0.002 0.045 0.040 vol 0.5
    sx -m "$work/$name-tick.wav" "$work/$name-thump.wav" "${fmt[@]}" \
        "$work/$name.wav" vol "$vol"
}
strike a 2500 180 0.9
strike b 1800 150 0.7
strike c 3200 210 0.8

# Intervals between strike onsets, in ms: irregular, 80 to 120 ms.
intervals=(95 82 117 101 88 120 84 109 93 112 86 104 99 81 115 90)
variants=(a b c a c b a b c c a b a c b a)

pieces=()
for i in "${!intervals[@]}"; do
    v=${variants[$i]}
    # The gap is what remains of the interval after the strike itself (45 ms).
    gap=$(printf '0.%03d' $((intervals[i] - 45)))
    silence "$work/gap$i.wav" "$gap"
    pieces+=("$work/$v.wav" "$work/gap$i.wav")
done
# A final strike, then a short tail so the last one is not cut.
pieces+=("$work/a.wav")
silence "$work/tail.wav" 0.15
pieces+=("$work/tail.wav")

sx "${pieces[@]}" "${fmt[@]}" "$out_dir/Dactylo.wav" highpass 30 norm -3

# ---------------------------------------------------------------------------
# Cash register.
# "Ka": the drawer mechanism, a dull low-passed noise knock plus a low tone.
# "ching": a bell with inharmonic partials (ratios of a struck bar/bell), fast
# attack and a logarithmic decay over about a second.
# ---------------------------------------------------------------------------
sx -n "${fmt[@]}" "$work/clunk-noise.wav" synth 0.09 brownnoise \
    lowpass 900 fade q 0.002 0.09 0.07
sx -n "${fmt[@]}" "$work/clunk-tone.wav" synth 0.09 sine 110 \
    fade q 0.002 0.09 0.08 vol 0.6
sx -m "$work/clunk-noise.wav" "$work/clunk-tone.wav" "${fmt[@]}" "$work/clunk.wav"
silence "$work/pause.wav" 0.05

# Each partial fades from its strike to silence over its own length: the high
# ones die first, as on a real bell. sox -m pads the shorter ones with silence.
partial() { # name freq volume decay_seconds
    sx -n "${fmt[@]}" "$work/$1.wav" synth "$4" sine "$2" \
        fade l 0.003 "$4" "$4" vol "$3"
}
partial p1 2093 1.00 1.10
partial p2 2637 0.60 0.90
partial p3 4186 0.35 0.60
partial p4 5651 0.20 0.35
sx -m "$work"/p1.wav "$work"/p2.wav "$work"/p3.wav "$work"/p4.wav \
    "${fmt[@]}" "$work/bell.wav"

sx "$work/clunk.wav" "$work/pause.wav" "$work/bell.wav" "${fmt[@]}" \
    "$out_dir/caisse.wav" highpass 30 norm -3
