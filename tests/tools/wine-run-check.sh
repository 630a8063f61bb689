#!/bin/sh
# tools/wine-run.sh against a stand-in for wine that fails to start the
# program a given number of times (ending as wine then does, printing nothing)
# before it runs it. The program is a shell script that marks its start as the
# test programs do, unless told not to, and ends with the status it is given.
#   wine-run-check.sh <source folder>
set -u
root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat > "$scratch/wine" <<'STANDIN'
#!/bin/sh
echo run >> "$STANDIN_FOLDER/runs"
failed=$(cat "$STANDIN_FOLDER/failed" 2>/dev/null || echo 0)
if [ "$failed" -lt "$STANDIN_FAILED_STARTS" ]; then
  echo $((failed + 1)) > "$STANDIN_FOLDER/failed"
  exit "$STANDIN_FAILED_STATUS"
fi
exec sh "$@"
STANDIN
chmod +x "$scratch/wine"

cat > "$scratch/program" <<'PROGRAM'
if [ "$1" = mark ]; then
  : > "$(printf '%s' "${LYRN_STARTED_MARK#Z:}" | tr '\\' /)"
fi
echo "the program ran"
exit "$2"
PROGRAM

failures=0

# check <case> <failed starts> <their status> <mark|nomark> <program status> <expected status> <expected runs>
check() {
  rm -f "$scratch/runs" "$scratch/failed"
  STANDIN_FOLDER=$scratch STANDIN_FAILED_STARTS=$2 STANDIN_FAILED_STATUS=$3 \
    sh "$root/tools/wine-run.sh" "$scratch/wine" "$scratch/program" "$4" "$5" > "$scratch/out" 2>&1
  status=$?
  runs=$(cat "$scratch/runs" 2>/dev/null | wc -l)
  if [ "$status" -ne "$6" ] || [ "$runs" -ne "$7" ]; then
    echo "FAILED: $1: status $status after $runs runs, expected $6 after $7"
    cat "$scratch/out"
    failures=$((failures + 1))
  fi
}

check "a program that passes"                  0 0   mark   0 0 1
check "a program that ran and failed"          0 0   mark   3 3 1
check "wine ended once before the start"       1 1   mark   0 0 2
check "wine ended twice, then the test failed" 2 1   mark   4 4 3
check "wine never started it"                  5 1   mark   0 1 3
check "wine ended with 0 before the start"     5 0   mark   0 1 3
check "a program that leaves no mark"          0 0   nomark 0 1 3

grep -q "never started" "$scratch/out" || { echo "FAILED: no word of a program that never started"; failures=$((failures + 1)); }
[ $failures -eq 0 ] && echo "wine-run.sh runs again only what never started"
exit $failures
