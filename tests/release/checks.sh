# What the release tests share, read with `. checks.sh NAME` by each: `fail`
# says a check failed and counts it, `$work` is a folder of the test's own
# that goes when the test ends, and `end_checks` ends the test with the count.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d "/tmp/memory-types-$1.XXXXXX")
trap 'rm -rf "$work"' EXIT

end_checks() {
    if ((failures > 0)); then
        echo "$failures check(s) failed"
        exit 1
    fi
}
