#!/usr/bin/python3
"""Figures of the score server's web pages in headless Chromium (Debian's, through its
WebDriver), against a tastoria-server this script starts on 127.0.0.1 with 10,000 published
scores it imports:

    bench/web_page_figures.py BIN_DIR [ROUNDS]      (ROUNDS default 10)

- page weight: the bytes a browser fetches for the library page and for a score's page (the
  page, its style sheet and script), the in-page synth and the SoundFont apart;
  (the scores are those of web_pages_bench --fill, and one real score, 月光, that plays)
- first contentful paint of both, with an empty cache and with a warm one (median, worst);
- "试听" to the first note: from the press of the button to the first sample that is not
  silent, measured by the page's own analyser, with an empty cache (a fresh browser profile),
  and with a warm cache once the page has made its synth ready from the cache (median, worst).

Prints one figure a line. Numbers depend on what else runs on the machine: quote its load."""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 10
SCORES = 10000
WAIT_S = 60


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1100,900",
                 "--user-data-dir=" + profile]:
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"intl.accept_languages": "zh-CN,zh"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def library(temp):
    """A data folder with SCORES published scores (web_pages_bench --fill) and 月光, a real
    score file tastoria-cli builds, imported beside them."""
    env = dict(os.environ, TASTORIA_HOME=os.path.join(temp, "home"))
    data = os.path.join(temp, "data")
    subprocess.run([f"{BIN}/web_pages_bench", "--fill", data], check=True)
    source = os.path.join(temp, "score.txt")
    with open(source, "w", encoding="utf-8") as out:
        out.write("qwe rty (uio) {asd} 八加 qwe\n" * 8)
    score = os.path.join(temp, "月光.vkb")
    subprocess.run([f"{BIN}/tastoria-cli", "build", "--text", source, "--author", "小明",
                    "--category", "普通和弦", "-o", score], check=True, env=env)
    subprocess.run([f"{BIN}/tastoria-server", "import", data, score], check=True,
                   capture_output=True)
    return data


def median_and_worst(values):
    return f"median {statistics.median(values):.0f} ms, worst {max(values):.0f} ms"


def page_weight(driver):
    return driver.execute_script("""
        const nav = performance.getEntriesByType('navigation')[0];
        let bytes = nav.encodedBodySize;
        for (const entry of performance.getEntriesByType('resource')) {
            if (!/synth|soundfont|\\.json/.test(entry.name)) { bytes += entry.encodedBodySize; }
        }
        return bytes;""")


def first_paint(driver):
    # The entry may come after the load event: wait for it (the script's own time-out bounds it).
    driver.set_script_timeout(WAIT_S)
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        new PerformanceObserver((list, observer) => {
            const paint = list.getEntriesByName('first-contentful-paint')[0];
            if (paint) { observer.disconnect(); done(paint.startTime); }
        }).observe({type: 'paint', buffered: true});""")


def press_listen(driver):
    player = driver.find_element(By.ID, "player")
    driver.find_element(By.CSS_SELECTOR, "#player .play").click()
    WebDriverWait(driver, WAIT_S).until(
        lambda _: player.get_attribute("data-first-sound-ms") or
        player.get_attribute("data-state") == "failed")
    if player.get_attribute("data-state") == "failed":
        raise RuntimeError("the player failed: " + str(player.get_attribute("data-error")))
    return float(player.get_attribute("data-first-sound-ms"))


def main():
    temp = tempfile.mkdtemp(prefix="tastoria-web-figures-")
    server = None
    try:
        data = library(temp)
        server = subprocess.Popen([f"{BIN}/tastoria-server", "serve", data, "--port", "0"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        base = re.search(r"http://127\.0\.0\.1:\d+", server.stdout.readline()).group(0)
        score = base + "/?q=" + urllib.parse.quote("月光")

        paints = {"library": ([], []), "score": ([], [])}
        weights = {}
        cold_play, warm_play = [], []
        for round_number in range(ROUNDS):
            profile = os.path.join(temp, f"profile{round_number}")
            driver = browser(profile)
            try:
                driver.get(score)
                address = driver.find_element(By.LINK_TEXT, "月光").get_attribute("href")
                driver.quit()
                shutil.rmtree(profile)
                # The browser's first navigation starts its page process: not the page's cost.
                driver = browser(profile)
                driver.get(base + "/static/tastoria.css")
                for name, url in (("library", base + "/"), ("score", address)):
                    driver.execute_cdp_cmd("Network.clearBrowserCache", {})
                    driver.get(url)  # an empty cache
                    paints[name][0].append(first_paint(driver))
                    weights[name] = page_weight(driver)
                    driver.get(url)  # a warm one
                    paints[name][1].append(first_paint(driver))
                driver.quit()
                shutil.rmtree(profile)

                driver = browser(profile)
                driver.get(address)
                cold_play.append(press_listen(driver))
                driver.get(address)
                player = driver.find_element(By.ID, "player")
                WebDriverWait(driver, WAIT_S).until(
                    lambda _: player.get_attribute("data-engine") == "ready")
                warm_play.append(press_listen(driver))
            finally:
                driver.quit()
                shutil.rmtree(profile, ignore_errors=True)

        for name in ("library", "score"):
            print(f"{name} page weight without the synth and the SoundFont: "
                  f"{weights[name] / 1024:.1f} KB")
        for name in ("library", "score"):
            cold, warm = paints[name]
            print(f"{name} page first contentful paint, empty cache: {median_and_worst(cold)}")
            print(f"{name} page first contentful paint, warm cache: {median_and_worst(warm)}")
        print(f"试听 to the first note, empty cache: {median_and_worst(cold_play)}")
        print(f"试听 to the first note, warm cache (synth ready): {median_and_worst(warm_play)}")
        print(f"({ROUNDS} rounds, {SCORES} published scores)")
    finally:
        if server:
            server.terminate()
            server.wait(timeout=10)
        shutil.rmtree(temp, ignore_errors=True)


if __name__ == "__main__":
    main()
