# A speed target measured, as one row for tests/benchmarks/speed_targets.sh's table; sourced by
# the scripts that measure one. The row goes to the file named by TARGETS_FILE, when it is set,
# as tab-separated fields: what, ours, its reference, the ratio, the target, met or not.

# target_row WHAT OURS REFERENCE LIMIT [OURS-TEXT REFERENCE-TEXT]: OURS / REFERENCE against at
# most LIMIT, the ratio rounded to hundredths as printed; the texts are shown in place of the
# bare figures.
target_row() {
    [ -n "${TARGETS_FILE:-}" ] || return 0
    awk -v what="$1" -v ours="$2" -v reference="$3" -v limit="$4" \
        -v ours_text="${5:-$2}" -v reference_text="${6:-$3}" 'BEGIN {
        if (reference > 0) {
            ratio = sprintf("%.2f", ours / reference)
            met = (ratio + 0 <= limit + 0) ? "met" : "NOT MET"
        } else {
            ratio = "-"
            met = "NOT MET (no reference)"
        }
        printf "%s\t%s\t%s\t%s\t%s\t%s\n", what, ours_text, reference_text, ratio,
            "at most " limit "x", met
    }' >>"$TARGETS_FILE"
}
