"""The converter of the user's guide (scripts/lib/guide.py) on the shapes the
guide is written in: the text keeps the author's lines and drops the markup,
the HTML nests what the indentation nests and escapes what is not markup.
Run: python3 tests/scripts/guide_test.py (CTest's guide_converter)."""
import importlib.util
import pathlib
import re
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
source = importlib.util.spec_from_file_location("guide", ROOT / "scripts" / "lib" / "guide.py")
guide = importlib.util.module_from_spec(source)
source.loader.exec_module(guide)

SAMPLE = """# Title

Intro with `a <b> & c`, **bold `C:\\Users\\<you>\\`** and a
[link](https://example.org/x) over two lines.

<!-- contents -->

## Steps

Step by step:
1. First, with
   a second line.
2. Second:
   - inner `_ENTER_`
     going on
   - inner two
3. Third.

![A window & its <title>](window.png)

### Keys

| token | key |
|---|---|
| `_BKSP_` | Backspace |
| `_F1_` ... `_F12_` | the function keys |
|  | |

```
[Lirc]
5=KEY_OK *
```
"""


def text():
    return guide.to_text(guide.parse(SAMPLE.splitlines()))


def page():
    return guide.to_html(guide.parse(SAMPLE.splitlines()), "pictures/")


class Text(unittest.TestCase):
    def test_keeps_the_lines_and_drops_the_markup(self):
        out = text()
        self.assertIn("Intro with a <b> & c, bold C:\\Users\\<you>\\ and a\nlink (https://example.org/x) over two lines.\n",
                      out)
        self.assertIn("1. First, with\n   a second line.\n2. Second:\n   - inner _ENTER_\n     going on\n", out)
        self.assertNotRegex(out, r"(?m)`|\*\*|\]\(|!\[|<!--|^#|^ *\|")

    def test_table_is_aligned_and_pictures_are_named(self):
        out = text()
        self.assertIn("\n    token           key\n"
                      "    --------------  -----------------\n"
                      "    _BKSP_          Backspace\n"
                      "    _F1_ ... _F12_  the function keys\n\n", out)
        self.assertIn("(Picture in Guide.html: A window & its <title>.)", out)
        self.assertIn("\n    [Lirc]\n    5=KEY_OK *\n", out)

    def test_contents_and_headings(self):
        out = text()
        self.assertIn("Title\n=====\n", out)
        self.assertIn("Contents\n- Steps\n  - Keys\n", out)
        self.assertIn("Keys\n~~~~\n", out)


class Html(unittest.TestCase):
    def test_escapes_text_and_code(self):
        out = page()
        self.assertIn("<p>Intro with <code>a &lt;b&gt; &amp; c</code>, "
                      "<strong>bold <code>C:\\Users\\&lt;you&gt;\\</code></strong> and a\n"
                      '<a href="https://example.org/x">link</a> over two lines.</p>', out)
        self.assertIn('<img src="pictures/window.png" alt="A window &amp; its &lt;title&gt;">', out)
        self.assertIn("<pre><code>[Lirc]\n5=KEY_OK *</code></pre>", out)

    def test_nests_lists_by_their_indentation(self):
        body = re.sub(r"\s+", " ", page())
        self.assertIn("<p>Step by step:</p> <ol> <li>First, with a second line. </li> "
                      "<li>Second: <ul> <li>inner <code>_ENTER_</code> going on </li> <li>inner two </li> </ul> </li> "
                      "<li>Third. </li> </ol>", body)

    def test_table_and_contents_link_to_the_headings(self):
        out = page()
        self.assertIn("<tr><th>token</th><th>key</th></tr>", out)
        self.assertIn("<tr><td><code>_F1_</code> ... <code>_F12_</code></td><td>the function keys</td></tr>", out)
        self.assertIn("<tr><td></td><td></td></tr>", out)
        for anchor in re.findall(r'href="#([^"]+)"', out):
            self.assertIn('id="%s"' % anchor, out)
        self.assertEqual(re.findall(r'href="#([^"]+)"', out), ["steps", "keys"])


if __name__ == "__main__":
    unittest.main()
