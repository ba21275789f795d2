"""Where the script tests find the public sample files, and how they do without.

The samples live outside the repository: in the folder named by VEXMIRA_CORPUS
when it is set, else in the default the build passes on the command line (beside
the project's root). A script that reads nothing else ends as skipped without
them (an exit code CTest counts as a skip); one that also checks its own
fixtures skips only the parts that read samples, saying why once."""
import os
import sys

# Registered with CTest as SKIP_RETURN_CODE (tests/Corpus.cmake).
SKIP_EXIT_CODE = 77

_said = False


def folder(default):
    """The samples' folder: VEXMIRA_CORPUS wins over the build's default."""
    return os.path.abspath(os.environ.get("VEXMIRA_CORPUS") or default)


def present(path):
    return os.path.isdir(path)


def _why(path):
    return "no sample files at %s (set VEXMIRA_CORPUS to their folder)" % path


def say_skipped(path, what="the parts that read them"):
    """Prints, once per run, that the samples are missing and what is skipped."""
    global _said
    if not _said:
        print("skipped %s: %s" % (what, _why(path)), flush=True)
        _said = True


def require(path):
    """Ends the whole script as skipped when the folder is not there."""
    if not present(path):
        print("skipped: " + _why(path), flush=True)
        sys.exit(SKIP_EXIT_CODE)


def skip_unless_present(test, path):
    """In a unittest case (or one of its subTests): skips it without the folder."""
    if not present(path):
        say_skipped(path)
        test.skipTest(_why(path))


def skipped_part(test, path, **label):
    """For the sample-reading part of a unittest case that also checks its own
    fixtures: without the folder, reports that part as a skipped subTest and
    returns True (the caller leaves the part out); else returns False."""
    if present(path):
        return False
    with test.subTest(**(label or {"samples": os.path.basename(path)})):
        skip_unless_present(test, path)
    return True
