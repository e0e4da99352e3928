# Sourced by the shell checks: each case is reported by name as passed,
# failed or skipped (with why), the cases after a failure still run, and
# finish ends the check with a summary, failing where a case failed.
cases_passed=0
cases_failed=0
cases_skipped=0
passed() {
    echo "ok: $*"
    cases_passed=$((cases_passed + 1))
}
failed() {
    echo "FAIL: $*"
    cases_failed=$((cases_failed + 1))
}
skipped() {
    echo "skip: $*"
    cases_skipped=$((cases_skipped + 1))
}
finish() {
    echo "$cases_passed passed, $cases_failed failed, $cases_skipped skipped"
    [ "$cases_failed" -eq 0 ]
}
