#!/usr/bin/env python3
"""The gallery's site in a real browser: Debian's chromium, driven through selenium, opens what
kelvane-render --gallery wrote, from disk, and uses it as a person would.

    gallery_browser_test.py KELVANE_RENDER SKINS

KELVANE_RENDER is the built program (its folder holds setting.txt, language.txt and img/), SKINS
the folder of the demo skins. Exits 0 when every check holds, 1 when one fails, 77 (skipped)
when chromium is not installed."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
SKIPPED = 77
# A name with every character that means something in HTML, and Shift-JIS bytes (スキン).
HOSTILE_BYTES = b'<b>&"x\x83\x58\x83\x4c\x83\x93'
HOSTILE = '<b>&"xスキン'

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def make_collection(root, skins_source, render):
    """A program folder copied from the build and five skins: the two demo skins, the demo under
    a hostile name, the faulty demo with one more problem, and a package that is no package."""
    program = root / "program"
    program.mkdir()
    built = Path(render).parent
    for name in ("setting.txt", "language.txt"):
        shutil.copy(built / name, program / name)
    shutil.copytree(built / "img", program / "img")
    skins = root / "skins"
    skins.mkdir()
    shutil.copytree(skins_source / "demo", skins / "demo")
    shutil.copytree(skins_source / "demo-faulty", skins / "demo-faulty")
    # A str that stands for the bytes, as Python names files that are not UTF-8.
    shutil.copytree(skins_source / "demo", skins / os.fsdecode(HOSTILE_BYTES))
    worse = skins / "Worse"
    shutil.copytree(skins_source / "demo-faulty", worse)
    (worse / "desktop.ini").write_bytes(b"[.ShellClassInfo]\r\n")
    (skins / "Broken.zip").write_bytes(b"PK\x03\x04 cut short")
    return program, skins


# A readme whose script would leave its mark if it ran, and a word found nowhere else.
README = (b"Alpha, an ocean skin.\r\n<script>document.title = 'ran'; window.ran = 1;</script>\r\n"
          b"<img src=x onerror=\"window.ran = 1\">\r\n")


def make_search_collection(root, skins_source):
    """Four skins that the filters tell apart: Alpha (no problems, optional images, a readme),
    Beta (a 16-bit file among four problems), Gamma (its optional images missing, 43 files) and a
    package that is no package."""
    skins = root / "search-skins"
    skins.mkdir()
    shutil.copytree(skins_source / "demo", skins / "Alpha")
    (skins / "Alpha" / "readme.txt").write_bytes(README)
    shutil.copytree(skins_source / "demo-faulty", skins / "Beta")
    shutil.copytree(skins_source / "demo", skins / "Gamma")
    for name in ("star.bmp", "star_hover.bmp"):
        (skins / "Gamma" / name).unlink()
    (skins / "Broken.zip").write_bytes(b"PK\x03\x04 cut short")
    # When each last changed: Gamma most lately, then Beta, Broken.zip and Alpha.
    for name, year in (("Alpha", 2020), ("Beta", 2022), ("Gamma", 2024), ("Broken.zip", 2021)):
        when = time.mktime((year, 6, 1, 12, 0, 0, 0, 0, -1))
        for path in [skins / name] + list((skins / name).rglob("*")):
            os.utime(path, (when, when))
    return skins


def visible_names(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#cards li.card'))"
        ".filter(function (li) { return !li.hidden && li.offsetParent !== null; })"
        ".map(function (li) { return li.querySelector('.name').textContent; });")


def wait_for(condition, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def images_loaded(driver):
    return driver.execute_script(
        "return Array.from(document.images).map(function (i) {"
        " return [i.getAttribute('src'), i.complete && i.naturalWidth > 0]; });")


def check_page_health(driver, page):
    check(wait_for(lambda: all(ok for _, ok in images_loaded(driver))),
          f"{page}: every image loads {images_loaded(driver)}")
    severe = [e for e in driver.get_log("browser") if e.get("level") == "SEVERE"]
    check(not severe, f"{page}: no error in the console {severe}")


def run_checks(driver, site):
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select

    index = (site / "index.html").as_uri()
    driver.get(index)
    all_names = ["<b>&\"xスキン", "Broken.zip", "demo", "demo-faulty", "Worse"]
    check(len(driver.find_elements(By.CSS_SELECTOR, "#cards li.card")) == 5, "one card per skin")
    check(visible_names(driver) == all_names, f"the cards by name {visible_names(driver)}")
    check_page_health(driver, "index")
    statuses = {li.find_element(By.CLASS_NAME, "name").text:
                li.find_element(By.CLASS_NAME, "status").text
                for li in driver.find_elements(By.CSS_SELECTOR, "#cards li.card")}
    check(statuses == {HOSTILE: "No problems", "Broken.zip": "Could not be rendered",
                       "demo": "No problems", "demo-faulty": "4 problems", "Worse": "5 problems"},
          f"each card says how many problems {statuses}")
    check(HOSTILE in statuses, "the hostile name shows as itself")

    search = driver.find_element(By.ID, "search")
    search.send_keys("DEMO")
    check(visible_names(driver) == ["demo", "demo-faulty"], f"search narrows {visible_names(driver)}")
    search.send_keys(Keys.BACK_SPACE * 4)
    search.send_keys("スキ")
    check(visible_names(driver) == [HOSTILE], f"search finds a Japanese name {visible_names(driver)}")
    search.clear()
    search.send_keys(" ")
    search.send_keys(Keys.BACK_SPACE)
    check(visible_names(driver) == all_names, "an empty search shows every card")

    only = driver.find_element(By.ID, "problems-only")
    only.click()
    check(visible_names(driver) == ["Broken.zip", "demo-faulty", "Worse"],
          f"the filter shows only skins with problems {visible_names(driver)}")
    sort = Select(driver.find_element(By.ID, "sort"))
    sort.select_by_value("problems")
    check(visible_names(driver) == ["Broken.zip", "Worse", "demo-faulty"],
          f"filtered and sorted by problems {visible_names(driver)}")
    only.click()
    check(visible_names(driver) == ["Broken.zip", "Worse", "demo-faulty", HOSTILE, "demo"],
          f"sorted by problems {visible_names(driver)}")
    sort.select_by_value("name")
    check(visible_names(driver) == all_names, f"sorted by name again {visible_names(driver)}")

    # The keyboard alone: "/" goes to the search box, Tab through the controls to the cards,
    # Enter opens the card's page.
    driver.find_element(By.TAG_NAME, "h1").click()
    ActionChains(driver).send_keys("/").perform()
    check(driver.switch_to.active_element.get_attribute("id") == "search", "/ focuses the search")
    reached = []
    for _ in range(4):
        driver.switch_to.active_element.send_keys(Keys.TAB)
        element = driver.switch_to.active_element
        reached.append(element.get_attribute("id") or element.get_attribute("href"))
    check(reached[:2] == ["problems-only", "sort"] and reached[2].endswith("/index.html"),
          f"Tab reaches the controls and the cards {reached}")
    # The third stop is the first card of the order shown: the hostile name's.
    driver.switch_to.active_element.send_keys(Keys.SHIFT + Keys.TAB)
    driver.switch_to.active_element.send_keys(Keys.ENTER)
    check(wait_for(lambda: driver.current_url != index and "/skins/" in driver.current_url),
          f"Enter on a card opens its page {driver.current_url}")
    heading = driver.find_element(By.TAG_NAME, "h1").text
    check(heading == HOSTILE, f"the skin's page names it as itself {heading!r}")
    check(driver.title == HOSTILE, f"and so does its title {driver.title!r}")
    check_page_health(driver, "the hostile skin's page")

    driver.get(index)
    driver.find_element(By.XPATH, "//li[@class='card'][.//span[@class='name'][.='Worse']]/a").click()
    wait_for(lambda: driver.current_url != index)
    check_page_health(driver, "Worse's page")
    headers = [th.text for th in driver.find_elements(By.CSS_SELECTOR, "#findings table thead th")]
    check(headers == ["Kind", "File", "Line", "Details"], f"the findings' columns {headers}")
    rows = [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
            for tr in driver.find_elements(By.CSS_SELECTOR, "#findings table tbody tr")]
    check(len(rows) == 5, f"a row per finding {rows}")
    check(["size", "slot.bmp", "86"] in [row[:3] for row in rows], f"the size row {rows}")
    check(["litter", "desktop.ini", ""] in [row[:3] for row in rows], f"the litter row {rows}")
    previews = [img.get_attribute("src").rsplit("/", 1)[-1]
                for img in driver.find_elements(By.TAG_NAME, "img")]
    check(previews == ["preview.png", "preview-optional.png", "sheet.png"],
          f"the previews and the sheet {previews}")
    driver.find_element(By.LINK_TEXT, "All skins").click()
    check(wait_for(lambda: driver.current_url == index), "the page leads back to the index")

    driver.get(index)
    driver.find_element(By.XPATH,
                        "//li[@class='card'][.//span[@class='name'][.='Broken.zip']]/a").click()
    wait_for(lambda: driver.current_url != index)
    text = driver.find_element(By.TAG_NAME, "body").text
    check("Could not be rendered" in text and "is not a package this program reads" in text,
          "a skin that could not be loaded says why")
    check_page_health(driver, "Broken.zip's page")


def png_size(path):
    data = Path(path).read_bytes()[16:24]
    return int.from_bytes(data[:4], "big"), int.from_bytes(data[4:], "big")


def run_search_checks(driver, site):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select

    index = (site / "index.html").as_uri()
    driver.get(index)
    check_page_health(driver, "the search gallery's index")
    search = driver.find_element(By.ID, "search")
    everyone = ["Alpha", "Beta", "Broken.zip", "Gamma"]
    check(visible_names(driver) == everyone, f"the search gallery's cards {visible_names(driver)}")

    def query(text):
        search.clear()
        search.send_keys(text)
        return visible_names(driver)

    # Each filter and its negation; together they always make every skin.
    cases = [("problems>0", ["Beta", "Broken.zip", "Gamma"]),
             ("kind:depth", ["Beta"]),
             ("kind:missing", ["Beta", "Gamma"]),
             ("depth:16", ["Beta"]),
             ("depth>8", ["Alpha", "Beta", "Gamma"]),
             ("has:optional", ["Alpha", "Beta"]),
             ("has:text", ["Alpha"]),
             ("has:litter", ["Beta"]),
             ("has:problems", ["Beta", "Broken.zip", "Gamma"]),
             ("windows>3", ["Alpha", "Beta", "Gamma"]),
             ("windows>10", []),
             ("files<44", ["Broken.zip", "Gamma"]),
             ("ocean", ["Alpha"]),
             ("beta", ["Beta"])]
    for text, wanted in cases:
        check(query(text) == wanted, f"{text} finds {wanted} ({visible_names(driver)})")
        others = [name for name in everyone if name not in wanted]
        check(query("-" + text) == others, f"-{text} finds {others} ({visible_names(driver)})")
    check(query("has:optional -kind:depth") == ["Alpha"], "filters combine with spaces")
    check(query("kind:missing problems<3") == ["Gamma"], "a filter and a count combine")
    check(query("  ocean   has:text ") == ["Alpha"], "spaces around and between do not count")
    check(query("nowhere") == [] and
          driver.find_element(By.ID, "shown").text == "0 of 4 skins shown",
          "a search that finds nothing says so")

    # The address keeps the search, the filter and the order; opened again, it shows them.
    query("problems>0 -beta")
    driver.find_element(By.ID, "problems-only").click()
    Select(driver.find_element(By.ID, "sort")).select_by_value("problems")
    check(wait_for(lambda: "sort=problems" in driver.current_url and
                   "only=1" in driver.current_url and "beta" in driver.current_url),
          f"the address holds the state {driver.current_url}")
    shared = driver.current_url
    wanted = ["Broken.zip", "Gamma"]
    check(visible_names(driver) == wanted, f"the state shown {visible_names(driver)}")
    driver.get("about:blank")
    driver.get(shared)
    check(driver.find_element(By.ID, "search").get_attribute("value") == "problems>0 -beta" and
          driver.find_element(By.ID, "problems-only").is_selected() and
          Select(driver.find_element(By.ID, "sort")).first_selected_option.text ==
          "Number of problems" and visible_names(driver) == wanted,
          f"the shared address shows the same state {visible_names(driver)}")
    # Back from a skin's page, the index is as it was left.
    driver.find_element(By.XPATH, "//li[@class='card'][.//span[@class='name'][.='Gamma']]/a").click()
    wait_for(lambda: "/skins/" in driver.current_url)
    driver.back()
    check(wait_for(lambda: driver.current_url == shared and visible_names(driver) == wanted),
          f"back from a page keeps the state {driver.current_url}")
    # An address typed by hand, and the empty state, whose address has no state at all.
    driver.get(index + "#q=" + "depth%3A16")
    check(visible_names(driver) == ["Beta"], f"a hand-made address {visible_names(driver)}")
    search = driver.find_element(By.ID, "search")
    search.clear()
    search.send_keys("x")
    search.send_keys("\b")
    check(wait_for(lambda: driver.current_url == index) and visible_names(driver) == everyone,
          f"the empty state has the plain address {driver.current_url}")
    Select(driver.find_element(By.ID, "sort")).select_by_value("changed")
    check(visible_names(driver) == ["Gamma", "Beta", "Broken.zip", "Alpha"] and
          wait_for(lambda: "sort=changed" in driver.current_url),
          f"sorted by the date changed, the newest first {visible_names(driver)}")

    # A random skin is one of those shown.
    ids = {}
    for li in driver.find_elements(By.CSS_SELECTOR, "#cards li.card"):
        ids[li.get_attribute("id")[len("card-"):]] = li.find_element(By.CLASS_NAME, "name").text
    driver.get(index + "#q=kind%3Adepth")
    driver.find_element(By.ID, "random").click()
    check(wait_for(lambda: "/skins/" in driver.current_url) and
          driver.find_element(By.TAG_NAME, "h1").text == "Beta",
          f"the random skin of one shown is that one {driver.current_url}")
    reached = set()
    for _ in range(12):
        driver.get(index)
        driver.find_element(By.ID, "random").click()
        wait_for(lambda: "/skins/" in driver.current_url)
        reached.add(driver.find_element(By.TAG_NAME, "h1").text)
    check(reached <= set(everyone) and len(reached) >= 2,
          f"random skins are skins of the gallery, not always the same {reached}")

    # Alpha's page: its readme is text, its script never ran; its pictures link to themselves.
    alpha = [i for i, name in ids.items() if name == "Alpha"][0]
    driver.get((site / "skins" / alpha / "index.html").as_uri())
    check_page_health(driver, "Alpha's page")
    shown = driver.find_element(By.CSS_SELECTOR, "#texts pre").text
    check("<script>document.title = 'ran'" in shown and "<img src=x" in shown,
          f"the readme shows as text {shown!r}")
    check(driver.title == "Alpha" and driver.execute_script("return window.ran === undefined") and
          driver.execute_script("return document.scripts.length") == 0,
          "the readme's script is inert")
    summary = driver.find_element(By.CSS_SELECTOR, "p.summary").text
    check(summary == "No problems · 46 files · 4 windows shown", f"the summary line {summary!r}")
    links = [a.get_attribute("href").rsplit("/", 1)[-1]
             for a in driver.find_elements(By.CSS_SELECTOR, "figure figcaption a")]
    check(links == ["preview.png", "preview-optional.png", "sheet.png"],
          f"each picture links to its full size {links}")
    rendering = driver.execute_script(
        "return Array.from(document.images).map(function (i) {"
        " return getComputedStyle(i).imageRendering; });")
    check(rendering == ["pixelated"] * 3, f"pictures are shown pixel for pixel {rendering}")
    # The download: the hand-out zip of the folder, of the size the page gives.
    link = driver.find_element(By.ID, "download")
    download = site / "skins" / alpha / link.get_attribute("href").rsplit("/", 1)[-1]
    size = driver.find_element(By.XPATH, "//a[@id='download']/following-sibling::span").text
    with zipfile.ZipFile(download) as package:
        names = package.namelist()
    check(link.get_attribute("download") == "Alpha.zip" and
          size == f"({download.stat().st_size} bytes)" and "Alpha/colorchip.bmp" in names and
          "Alpha/basic_interface/menubar.bmp" in names,
          f"the page offers the skin's zip, of its size {size} {names[:3]}")
    for file in links:
        driver.get((site / "skins" / alpha / file).as_uri())
        size = driver.execute_script(
            "var i = document.images[0]; return i && [i.naturalWidth, i.naturalHeight];")
        check(size == list(png_size(site / "skins" / alpha / file)),
              f"{file} opens at full size {size}")
    thumb = png_size(site / "skins" / alpha / "thumb.png")
    # The demo's four windows cover 832 x 552 pixels from 8,8 of its 848 x 564 view: shrunk by 4.
    check(thumb == (208, 138), f"the thumbnail is the windows' box, shrunk {thumb}")

    # Beta's page lists its files with their depths and sizes.
    beta = [i for i, name in ids.items() if name == "Beta"][0]
    driver.get((site / "skins" / beta / "index.html").as_uri())
    check_page_health(driver, "Beta's page")
    rows = [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
            for tr in driver.find_elements(By.CSS_SELECTOR, "#files table tbody tr")]
    check(["btn_use_hover.bmp", "2870", "16 bits", "64 x 22"] in rows and len(rows) == 45,
          f"the files with their depths and sizes {rows[:3]}")


def run_paging_checks(driver, site):
    """An index of more skins than a page holds: the first ones, and more at a click."""
    from selenium.webdriver.common.by import By

    driver.get((site / "index.html").as_uri())
    check_page_health(driver, "the large index")
    more = driver.find_element(By.ID, "more")
    names = visible_names(driver)
    check(names == [f"Broken-{n:03}.zip" for n in range(120)],
          f"the first page of cards {names[:3]}... ({len(names)})")
    check(driver.find_element(By.ID, "shown").text == "130 of 130 skins shown" and
          more.is_displayed(), "the index tells how many there are and offers more")
    more.click()
    check(visible_names(driver) == [f"Broken-{n:03}.zip" for n in range(130)] and
          not more.is_displayed(), f"a click shows the rest {len(visible_names(driver))}")
    search = driver.find_element(By.ID, "search")
    search.send_keys("broken-12")
    check(visible_names(driver) == [f"Broken-{n:03}.zip" for n in range(120, 130)],
          f"the search looks beyond the first page {visible_names(driver)}")
    driver.find_element(By.ID, "random").click()
    check(wait_for(lambda: "/skins/" in driver.current_url) and
          driver.find_element(By.TAG_NAME, "h1").text.startswith("Broken-12"),
          "a random skin is one of those found, beyond the first page")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    render, skins_source = sys.argv[1], Path(sys.argv[2])
    if not os.path.exists(CHROMIUM):
        print(f"skipped: {CHROMIUM} is not installed (scripts/dev test installs it)")
        return SKIPPED
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    with tempfile.TemporaryDirectory(prefix="kelvane-browser-") as temp:
        root = Path(temp)
        program, skins = make_collection(root, skins_source, render)
        site = root / "site"
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(root))
        run = subprocess.run([render, "--program-dir", str(program), "--gallery", str(skins),
                              "--out", str(site), "--jobs", "2"],
                             env=env, capture_output=True, text=True, timeout=600)
        # One skin cannot be loaded: the status says so.
        check(run.returncode == 1, f"kelvane-render --gallery exits with 1 ({run.returncode})")
        check(run.stdout == "gallery: 5 skins, 4 rendered, 0 unchanged, 1 failed\n",
              f"its last line {run.stdout!r} {run.stderr}")

        search_skins = make_search_collection(root, skins_source)
        search_site = root / "search-site"
        run = subprocess.run([render, "--program-dir", str(program), "--gallery",
                              str(search_skins), "--out", str(search_site)],
                             env=env, capture_output=True, text=True, timeout=600)
        check(run.stdout == "gallery: 4 skins, 3 rendered, 0 unchanged, 1 failed\n",
              f"the search gallery's last line {run.stdout!r} {run.stderr}")

        many = root / "many-skins"
        many.mkdir()
        for n in range(130):
            (many / f"Broken-{n:03}.zip").write_bytes(b"PK\x03\x04 cut short")
        many_site = root / "many-site"
        subprocess.run([render, "--program-dir", str(program), "--gallery", str(many), "--out",
                        str(many_site), "--jobs", "4"], env=env, capture_output=True, timeout=600)

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", "--window-size=1200,900",
                         f"--user-data-dir={root / 'profile'}"):
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        try:
            run_checks(driver, site)
            run_search_checks(driver, search_site)
            run_paging_checks(driver, many_site)
        finally:
            driver.quit()
    if failures:
        print(f"{len(failures)} checks failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
