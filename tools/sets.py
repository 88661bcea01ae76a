"""What the tools know of the stored sets besides their art: where the art is, and each set's
pause (the catalogue's sources say the same: frames/frames.cpp, frames/dvd.cpp)."""
from pathlib import Path

ART = Path(__file__).resolve().parent.parent / "frames" / "art"
DEFAULT_PAUSE_MS = 70
PAUSE_MS = {"dvd": 100}


def pause_ms(name):
    return PAUSE_MS.get(name, DEFAULT_PAUSE_MS)


def art_files():
    """Every stored set's art file, by the set's name (its first catalogue name)."""
    return {path.stem: path for path in sorted(ART.glob("*.txt"))}
