#!/usr/bin/env bash
# The release command with a project line from which it cannot read a
# version: it must stop at once, saying so, before it builds or writes
# anything. Each case is committed in a clone of its own, so that the
# release does not stop earlier at an unclean tree.
# Usage: test_release_version.sh SOURCE_TREE
set -u
source_tree=$1
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh" version

# case NAME PROJECT_LINE: the release of a commit whose project line is PROJECT_LINE.
case_of() {
    local name=$1 line=$2 folder=$work/$1
    git clone -q "$source_tree" "$folder" || { fail "$name: cannot clone $source_tree"; return; }
    sed -i -E "s/^project\(memory-types .*/$line/" "$folder/CMakeLists.txt"
    grep -qxF "$line" "$folder/CMakeLists.txt" || { fail "$name: the line was not replaced"; return; }
    git -C "$folder" -c user.name=test -c user.email=test@example.com \
        commit -q -am "$name" || { fail "$name: cannot commit the line"; return; }
    # A release that goes on to build takes minutes: cut off, that is a failure too.
    local output status
    output=$(cd "$folder" && timeout 60 scripts/release.sh 2>&1)
    status=$?
    if [[ $status != 1 ]]; then
        fail "$name: exit $status, not 1"
    elif [[ $output != *"no version read from CMakeLists.txt"* ]]; then
        fail "$name: the release did not say why: $output"
    elif [[ -e $folder/build || -e $folder/dist ]]; then
        fail "$name: the release built or wrote something before it stopped"
    else
        echo "stopped: $name: $output"
    fi
}

# Both are lines CMake takes; the release reads the version only from the first form.
case_of "keywords in another order" 'project(memory-types LANGUAGES CXX VERSION 1.0.0)'
case_of "version from a variable" 'project(memory-types VERSION ${MEMORY_TYPES_VERSION} LANGUAGES CXX)'

end_checks
