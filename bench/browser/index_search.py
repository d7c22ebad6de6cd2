#!/usr/bin/env python3
"""The gallery index's search over 10 000 cards, timed in Debian's chromium.

    index_search.py KELVANE_RENDER [--skins N]

Makes a site of N (default 10 000) skins the way --index-only makes one: a package name for
each skin (empty files: --index-only reads only their names) and a summary.json for each, with
problems, files, depths and readme words of their own; kelvane-render writes index.html and
site.json from them. Then chromium opens the index from the disk and types queries into the
search box, one key at a time; the page times each keystroke with performance.now(), from the
input event to the cards laid out again. Prints one JSON object: the median and the slowest
keystroke in milliseconds, and how many were timed. Exits 77 when chromium is not installed."""

import argparse
import hashlib
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
KINDS = ["depth", "size", "missing", "litter", "becomes-key", "near-key", "unused"]
WORDS = ["ocean", "forest", "night", "retro", "pastel", "steel", "neon", "paper", "classic"]
# Typed one key at a time, each after the last.
QUERIES = ["ocean", "problems>0 -kind:depth", "depth:16 has:optional", "files<40 windows>10"]


def summary(name, rng):
    """A summary.json as a child writes it, for a skin of this name."""
    files = rng.randint(20, 60)
    depths = [8, 24] + ([16] if rng.random() < 0.1 else [])
    findings = [{"kind": rng.choice(KINDS), "file": f"part{i}.bmp", "line": 10 + i,
                 "details": "made up"} for i in range(rng.choice([0, 0, 0, 1, 2, 5]))]
    readme = " ".join(rng.choice(WORDS) for _ in range(rng.randint(0, 60)))
    return {"format": 2, "id": hashlib.sha256(name.encode()).hexdigest()[:16], "name": name,
            "name_bytes": name.encode().hex(), "rendered": True, "failure": "", "log": "",
            "summary": "", "stamp": "0", "findings": findings,
            "files": [{"name": f"part{i}.bmp", "bytes": 1000, "depth": depths[i % len(depths)],
                       "width": 16, "height": 16} for i in range(files)],
            "texts": [{"name": "readme.txt", "text": readme, "cut": False}] if readme else [],
            "windows": rng.randint(4, 20), "optional": rng.random() < 0.5,
            "changed": 1700000000 + rng.randint(0, 10 ** 8), "download": "download.zip",
            "download_bytes": 100000}


def make_site(root, render, count):
    rng = random.Random(31)
    skins, site = root / "skins", root / "site"
    skins.mkdir()
    for n in range(count):
        name = f"skin{n:05}.zip"
        (skins / name).write_bytes(b"")
        s = summary(name, rng)
        folder = site / "skins" / s["id"]
        folder.mkdir(parents=True)
        (folder / "summary.json").write_text(json.dumps(s))
    program = Path(render).parent
    done = subprocess.run([render, "--program-dir", str(program), "--gallery", str(skins),
                           "--out", str(site), "--index-only"],
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                          capture_output=True, text=True)
    if done.returncode != 0 or not (site / "site.json").exists():
        sys.exit(f"kelvane-render --index-only failed: {done.stdout}{done.stderr}")
    return site


# One keystroke: the key's character added to the box, the input event it sends, and the
# layout of the cards that follows, forced before the clock is read again.
KEYSTROKE = """
var search = document.getElementById("search");
var start = performance.now();
search.value = arguments[0];
search.dispatchEvent(new Event("input", {bubbles: true}));
void document.getElementById("cards").offsetHeight;
return performance.now() - start;
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("render")
    parser.add_argument("--skins", type=int, default=10000)
    args = parser.parse_args()
    if not os.path.exists(CHROMIUM):
        print(f"skipped: {CHROMIUM} is not installed", file=sys.stderr)
        return 77
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    with tempfile.TemporaryDirectory(prefix="kelvane-search-bench-") as temp:
        root = Path(temp)
        site = make_site(root, args.render, args.skins)
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", "--window-size=1200,900",
                         f"--user-data-dir={root / 'profile'}"):
            options.add_argument(argument)
        driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        try:
            driver.set_script_timeout(60)
            driver.get((site / "index.html").as_uri())
            cards = driver.execute_script(
                "return JSON.parse(document.getElementById('skins').textContent).length")
            if cards != args.skins:
                sys.exit(f"the index has {cards} skins, not {args.skins}")
            times = []
            for query in QUERIES:
                for end in range(1, len(query) + 1):
                    times.append(driver.execute_script(KEYSTROKE, query[:end]))
                # And back to the empty box, a key at a time, as a person clears it.
                for end in range(len(query) - 1, -1, -1):
                    times.append(driver.execute_script(KEYSTROKE, query[:end]))
        finally:
            driver.quit()
    print(json.dumps({"median_ms": statistics.median(times), "max_ms": max(times),
                      "keystrokes": len(times), "cards": args.skins}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
