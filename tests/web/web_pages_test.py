#!/usr/bin/python3
"""The score server's web pages in a real browser: Debian's headless Chromium driven through its
WebDriver, against a tastoria-server this test starts on 127.0.0.1 on a free port, with a library
of scores it builds with tastoria-cli. Run by ctest as `web_pages_test.py BIN_DIR`; with
TASTORIA_WEB_SCREENSHOTS=FOLDER it leaves the README's screenshots there.

Exit status 77 (ctest's skip) when Chromium, its driver or Selenium is missing."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.parse
import urllib.request

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
WAIT_S = 60  # the longest wait for anything the page does (a loaded two-core machine)
MODERATOR = "管理员"
PASSWORD = "correct horse battery staple"
HOSTILE_TEXT = '<script>alert(1)</script>"><img src=x onerror=alert(2)>qwe'
HOSTILE_QUERY = '"><img src=x onerror=alert(3)><script>alert(4)</script>'
EXERCISES = 120  # three pages of 50

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"


def run(*args, stdin=None):
    done = subprocess.run(args, input=stdin, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise RuntimeError(f"{args[0]} {args[1]} failed: {done.stderr}")
    return done


class WebPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="tastoria-web-")
        os.environ["TASTORIA_HOME"] = os.path.join(cls.temp, "home")
        cls.data = os.path.join(cls.temp, "data")
        run(f"{BIN}/tastoria-server", "init", cls.data)
        files = []
        for i in range(1, EXERCISES + 1):
            files.append(cls.build(f"练习曲{i:03d}", "小明" if i % 2 else "小红",
                                   "普通单音" if i % 3 else "普通和弦", f"qwer tyui {i} " * (i % 4 + 1)))
        files.append(cls.build("月光", "贝多芬", "高难欣赏", "qwe rty (uio) {asd} 八加 qwe"))
        files.append(cls.build("Tom & Jerry's", "Tom & Jerry's", "复杂和弦", HOSTILE_TEXT))
        run(f"{BIN}/tastoria-server", "import", cls.data, *files)
        run(f"{BIN}/tastoria-server", "user", "add", cls.data, MODERATOR, stdin=PASSWORD + "\n")

        cls.server = subprocess.Popen([f"{BIN}/tastoria-server", "serve", cls.data, "--port", "0"],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        first = cls.server.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:\d+", first)
        if not match:
            cls.server.kill()
            raise RuntimeError("the server did not start: " + first)
        cls.base = match.group(0)

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                     "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--window-size=1100,900",
                     "--autoplay-policy=user-gesture-required",
                     "--user-data-dir=" + os.path.join(cls.temp, "browser")]:
            options.add_argument(flag)
        options.add_experimental_option("prefs", {"intl.accept_languages": "zh-CN,zh"})
        cls.browser = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        cls.browser.set_page_load_timeout(WAIT_S)
        cls.shots = os.environ.get("TASTORIA_WEB_SCREENSHOTS")

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.terminate()
        cls.server.wait(timeout=10)
        shutil.rmtree(cls.temp, ignore_errors=True)

    @classmethod
    def build(cls, name, author, category, text):
        source = os.path.join(cls.temp, "score.txt")
        with open(source, "w", encoding="utf-8") as out:
            out.write(text)
        target = os.path.join(cls.temp, name + ".vkb")
        run(f"{BIN}/tastoria-cli", "build", "--text", source, "--author", author, "--category",
            category, "-o", target)
        return target

    # --- helpers -------------------------------------------------------------------------------

    def open(self, address):
        self.browser.get(self.base + address)
        self.assertNoDialog()

    def assertNoDialog(self):
        with self.assertRaises(NoAlertPresentException):
            self.browser.switch_to.alert.text

    def wait(self, condition, what):
        return WebDriverWait(self.browser, WAIT_S).until(lambda _: condition(), what)

    def css(self, selector):
        return self.browser.find_elements(By.CSS_SELECTOR, selector)

    def rows(self):
        # Read in one step: search as you type may replace the table meanwhile.
        return self.browser.execute_script(
            "return [...document.querySelectorAll('table.scores tbody tr td:first-child')]"
            ".map((cell) => cell.textContent);")

    def notice(self):
        return self.wait(lambda: self.css(".notice"), "the page's notice")[0].text

    def shot(self, name):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            self.browser.save_screenshot(os.path.join(self.shots, name + ".png"))

    def checksum_of(self, name):
        self.open("/?q=" + urllib.parse.quote(name))
        link = self.browser.find_element(By.LINK_TEXT, name)
        return link.get_attribute("href").rsplit("/", 1)[1]

    def sign_in(self, name, password):
        self.open("/signin")
        self.browser.find_element(By.NAME, "name").send_keys(name)
        self.browser.find_element(By.NAME, "password").send_keys(password)
        self.browser.find_element(By.CSS_SELECTOR, "#signin button").click()
        self.wait(lambda: self.css(".notice") or self.browser.current_url.endswith("/review"),
                  "an answer to the sign-in")

    # --- the pages ----------------------------------------------------------------------------

    def test_1_library_pages_and_search_as_you_type(self):
        self.open("/")
        total = EXERCISES + 2
        self.assertIn(f"共 {total} 首曲谱", self.browser.find_element(By.CSS_SELECTOR, ".counts").text)
        self.assertEqual(len(self.rows()), 50)
        self.shot("library")
        self.browser.find_element(By.CSS_SELECTOR, "a[rel=next]").click()
        self.assertTrue(self.browser.current_url.endswith("/?page=2"))
        self.assertEqual(len(self.rows()), 50)
        self.open("/?sort=name&page=3")
        self.assertEqual(len(self.rows()), total - 100)

        self.open("/")
        field = self.browser.find_element(By.NAME, "q")
        field.send_keys("练习曲11")
        self.wait(lambda: len(self.rows()) == 10, "the results of the typed search")
        self.assertEqual(sorted(self.rows()), [f"练习曲{i}" for i in range(110, 120)])
        self.assertEqual(urllib.parse.unquote(self.browser.current_url),
                         self.base + "/?q=练习曲11", "the address follows the search")

    def test_2_hostile_texts_show_as_text(self):
        self.open("/score/" + self.checksum_of("Tom & Jerry's"))
        self.assertIn("<script>alert(1)</script>", self.browser.find_element(By.CSS_SELECTOR,
                                                                           "pre.score").text)
        self.assertEqual(self.browser.find_element(By.TAG_NAME, "h1").text, "Tom & Jerry's")
        self.assertEqual(self.css("img"), [])
        self.assertEqual(len(self.css("script")), 1, "only the page's own script file")

        self.open("/?q=" + urllib.parse.quote(HOSTILE_QUERY))
        self.assertEqual(self.browser.find_element(By.NAME, "q").get_attribute("value"),
                         HOSTILE_QUERY)
        self.assertEqual(self.css("img"), [])

    def test_3_a_score_plays_in_the_page(self):
        checksum = self.checksum_of("月光")
        with urllib.request.urlopen(f"{self.base}/score/{checksum}.json") as reply:
            events = json.load(reply)["events"]
        note_ons = sum(1 for _, status, _, velocity in events
                       if status & 0xF0 == 0x90 and velocity > 0)
        self.assertGreater(note_ons, 5)

        self.open("/score/" + checksum)
        player = self.browser.find_element(By.ID, "player")
        self.assertTrue(player.is_displayed())
        self.browser.find_element(By.CSS_SELECTOR, "#player .play").click()
        self.wait(lambda: player.get_attribute("data-state") in ("playing", "failed"),
                  "the player to start")
        self.assertEqual(player.get_attribute("data-state"), "playing",
                         player.get_attribute("data-error"))
        self.wait(lambda: int(player.get_attribute("data-scheduled-notes")) == note_ons,
                  "every note of the score scheduled")
        self.wait(lambda: player.get_attribute("data-first-sound-ms"), "the first sound")
        self.assertGreater(float(player.get_attribute("data-peak")), 0.001, "not silent")
        self.wait(lambda: float(player.find_element(By.TAG_NAME, "progress")
                                .get_attribute("value")) > 0, "the position bar moving")
        self.shot("score")
        self.browser.find_element(By.CSS_SELECTOR, "#player .stop").click()
        self.assertEqual(player.get_attribute("data-state"), "stopped")

        with urllib.request.urlopen(f"{self.base}/score/{checksum}.vkb") as reply:
            self.assertIn("filename*=UTF-8''%E6%9C%88%E5%85%89.vkb",
                          reply.headers["Content-Disposition"])
            self.assertTrue(reply.read())

    def test_4_upload_then_review(self):
        self.open("/upload")
        self.browser.find_element(By.NAME, "name").send_keys("小夜曲")
        self.browser.find_element(By.NAME, "author").send_keys("小华")
        self.browser.find_element(By.CSS_SELECTOR, "input[value=普通和弦]").click()
        self.browser.find_element(By.NAME, "text").send_keys("(qet) (wry) uio")
        self.shot("upload")
        self.browser.find_element(By.CSS_SELECTOR, "#upload button").click()
        self.assertIn("曲谱上传成功，请等待管理员审核转正！",
                      self.notice())

        self.open("/upload")
        self.browser.find_element(By.NAME, "name").send_keys("小夜曲")
        self.browser.find_element(By.NAME, "author").send_keys("小华")
        self.browser.find_element(By.NAME, "text").send_keys("(qet) (wry) uio")
        self.browser.find_element(By.CSS_SELECTOR, "#upload button").click()
        self.assertIn("已经有用户向服务器提交了相同内容的曲谱，请等待审核！",
                      self.notice())

        # A form without its token, posted by script as another site would: refused.
        status = self.browser.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const form = new FormData();
            form.append('name', '伪造'); form.append('author', 'x');
            form.append('category', '普通单音'); form.append('text', 'qwe');
            fetch('/upload', {method: 'POST', body: form}).then(r => done(r.status));""")
        self.assertEqual(status, 403)

        self.sign_in(MODERATOR, "wrong")
        self.assertIn("用户名或密码不正确。", self.notice())
        self.sign_in(MODERATOR, PASSWORD)
        self.assertTrue(self.browser.current_url.endswith("/review"))
        pending = self.css("article.pending h2")
        self.assertEqual([title.text for title in pending], ["小夜曲"])
        self.shot("review")
        self.browser.find_element(By.CSS_SELECTOR, "article.pending button").click()
        self.assertIn("已通过，曲谱已发布：小夜曲",
                      self.notice())
        log = self.browser.find_element(By.ID, "review-log").text
        self.assertIn(MODERATOR, log)
        self.assertIn("小夜曲", log)
        self.assertEqual(self.rows_after_search("小夜曲"), ["小夜曲"])

        self.sign_out()
        self.open("/review")
        self.assertTrue(self.browser.current_url.endswith("/signin"), "signed out")

    def sign_out(self):
        self.browser.find_element(By.CSS_SELECTOR, "form[action='/signout'] button").click()
        self.wait(lambda: self.css("header a[href='/signin']"), "the signed-out page")

    def rows_after_search(self, text):
        self.open("/?q=" + urllib.parse.quote(text))
        return self.rows()

    def test_5_wrong_passwords_are_limited(self):
        for _ in range(10):
            self.sign_in("陌生人", "guess")
            self.assertIn("用户名或密码不正确。",
                          self.notice())
        self.sign_in("陌生人", "guess")
        self.assertIn("登录失败次数过多，请 10 分钟后再试。",
                      self.notice())
        # Another account from the same address is not locked out by a stranger's guesses.
        self.sign_in(MODERATOR, PASSWORD)
        self.assertTrue(self.browser.current_url.endswith("/review"))
        self.sign_out()

    def test_6_english_for_a_browser_that_prefers_it(self):
        self.browser.execute_cdp_cmd("Network.enable", {})
        self.browser.execute_cdp_cmd("Network.setExtraHTTPHeaders",
                                     {"headers": {"Accept-Language": "en-GB,en;q=0.9,zh;q=0.3"}})
        try:
            self.open("/")
            self.assertEqual(self.browser.find_element(By.TAG_NAME, "html").get_attribute("lang"),
                             "en")
            self.assertIn(f"{EXERCISES + 3} scores",
                          self.browser.find_element(By.CSS_SELECTOR, ".counts").text)
        finally:
            self.browser.execute_cdp_cmd("Network.setExtraHTTPHeaders", {"headers": {}})


def missing():
    if webdriver is None:
        return "python3-selenium"
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            return program
    return None


if __name__ == "__main__":
    lacking = missing()
    if lacking:
        print(f"skipped: {lacking} is not installed (./test.sh installs it)")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0], "-v"])
