"""What every art generator shares: the art file layout, and writing or checking the files."""
import sys
from pathlib import Path


def join_frames(frames) -> str:
    """Each frame followed by an LF, frames separated by a line holding only a form feed."""
    return "\n\f\n".join(frames) + "\n"


def write_or_check(files: dict) -> None:
    """Writes each path's text; with --check compares instead and exits 1 where one differs."""
    check = "--check" in sys.argv[1:]
    differs = False
    for path, text in files.items():
        path = Path(path)
        data = text.encode("utf-8")
        if not check:
            path.write_bytes(data)
        elif not path.exists() or path.read_bytes() != data:
            print(f"{path} differs from what {Path(sys.argv[0]).name} makes")
            differs = True
    if differs:
        sys.exit(1)
