#!/bin/sh
# Runs a fuzz target (or its replay build) on its seed folders. An argument
# @corpus or @corpus/SUB names a folder of the public sample files: it is looked
# up under VEXMIRA_CORPUS, else under DEFAULT_CORPUS, and left out when it is
# not there (the fuzzer stops on a missing folder), so a clone without the
# samples still runs from the seeds in the repository.
#   with_seeds.sh DEFAULT_CORPUS PROGRAM ARG...
set -eu
corpus=${VEXMIRA_CORPUS:-$1}
shift
absent=
for arg do
  shift
  case $arg in
    @corpus | @corpus/*)
      arg=$corpus${arg#@corpus}
      if [ ! -d "$arg" ]; then
        absent="$absent $arg"
        continue
      fi
      ;;
  esac
  set -- "$@" "$arg"
done
if [ -n "$absent" ]; then
  echo "sample seed folders not found, left out (set VEXMIRA_CORPUS to the samples' folder):$absent"
fi
exec "$@"
