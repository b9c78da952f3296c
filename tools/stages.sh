# Stages of a long script, sourced by it: each is named as it starts and timed, a failure says
# which stage failed and what passed before it, and the end gives one line with every stage's
# time. The script names itself in stages_script before its first stage.
stages_script=${stages_script:-${0##*/}}
stage_times=()

# The stages run so far, each with its time: "format 2 s, build 31 s".
stages_summary() {
  local IFS=,
  echo "${stage_times[*]:-none}" | sed 's/,/, /g'
}

# run_stage NAME COMMAND...: runs the command as the stage NAME. A failure ends the script with
# the command's status.
run_stage() {
  local name=$1 start=$SECONDS status=0
  shift
  printf '\n=== %s: %s\n' "$stages_script" "$name"
  "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    printf '%s: FAILED in stage "%s" (status %d, after %d s); passed before it: %s\n' \
      "$stages_script" "$name" "$status" $((SECONDS - start)) "$(stages_summary)" >&2
    exit "$status"
  fi
  stage_times+=("$name $((SECONDS - start)) s")
}

# The last line of a run in which every stage passed.
report_stages() {
  printf '\n%s: all %d stages passed in %d s: %s\n' "$stages_script" "${#stage_times[@]}" \
    "$SECONDS" "$(stages_summary)"
}
