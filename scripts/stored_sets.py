"""The program's stored photo sets, written as its preference store writes them on Linux, for the
checks that start the real program with sets of their own (check-real-play,
check-accessibility-tree)."""

import json
import os


def write_stored_sets(config_home, sets):
    """Stores sets, (title, [paths]) pairs in stored order, under config_home (XDG_CONFIG_HOME)."""
    texts = []
    for title, paths in sets:
        text = json.dumps({"title": title, "photoPathList": list(paths)}, ensure_ascii=False,
                          separators=(",", ":"))
        # As QSettings writes a list of texts: each in double quotes with \" and \\ escaped, the
        # texts separated by ", ".
        texts.append('"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"')
    folder = os.path.join(config_home, "snapwit")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "snapwit.conf"), "w", encoding="utf-8") as f:
        f.write("[General]\nphotoListKey=" + ", ".join(texts) + "\n")
