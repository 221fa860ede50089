#!/usr/bin/env python3
"""Writes the language text tables Media/Textures/Ads/d_<id>.png (engine texts, 264 lines) and
m_<id>.png (game texts, 454 lines) for the eight languages. The files are UTF-8 text despite
their names: a byte-order mark, comment lines starting with "//", then one text per line in
index order; a backslash followed by 'n' is a line break inside a text.

The build writes them into the game's Media/Textures/Ads, again whenever this script changes:
    python3 scripts/make-language-tables.py <output folder>

The other languages' words are in scripts/languages, a file each."""

import os
import sys

ENGINE_SIZE = 264
GAME_SIZE = 454

# Ids 0 to 7. Ids 5 and 6 are drawn with the "MultiLanguage" font, the rest with "Latin".
LANGUAGES = ["English", "Deutsch", "Français", "Español", "Italiano", "日本語", "中文", "Português"]

SCORE_ATTACK = "Score attack"

# Names of the keyboard keys by key code (the input library's list); codes 0 to 83 in order,
# then the named codes above 83.
KEYS_LOW = ["Unassigned", "Escape", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Minus", "Equals",
            "Backspace", "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "Left Bracket",
            "Right Bracket", "Enter", "Left Ctrl", "A", "S", "D", "F", "G", "H", "J", "K", "L", "Semicolon",
            "Apostrophe", "Grave", "Left Shift", "Backslash", "Z", "X", "C", "V", "B", "N", "M", "Comma",
            "Period", "Slash", "Right Shift", "Numpad *", "Left Alt", "Space", "Caps Lock", "F1", "F2",
            "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Num Lock", "Scroll Lock", "Numpad 7",
            "Numpad 8", "Numpad 9", "Numpad -", "Numpad 4", "Numpad 5", "Numpad 6", "Numpad +", "Numpad 1",
            "Numpad 2", "Numpad 3", "Numpad 0", "Numpad ."]
KEYS_HIGH = [(86, "OEM 102"), (87, "F11"), (88, "F12"), (100, "F13"), (101, "F14"), (102, "F15"),
             (112, "Kana"), (115, "ABNT C1"), (121, "Convert"), (123, "No Convert"), (125, "Yen"),
             (126, "ABNT C2"), (141, "Numpad ="), (144, "Previous Track"), (145, "At"), (146, "Colon"),
             (147, "Underline"), (148, "Kanji"), (149, "Stop"), (150, "AX"), (151, "Unlabeled"),
             (153, "Next Track"), (156, "Numpad Enter"), (157, "Right Ctrl"), (160, "Mute"),
             (161, "Calculator"), (162, "Play/Pause"), (164, "Media Stop"), (174, "Volume Down"),
             (176, "Volume Up"), (178, "Web Home"), (179, "Numpad ,"), (181, "Numpad /"),
             (183, "Print Screen"), (184, "Right Alt"), (197, "Pause"), (199, "Home"), (200, "Up"),
             (201, "Page Up"), (203, "Left"), (205, "Right"), (207, "End"), (208, "Down"),
             (209, "Page Down"), (210, "Insert"), (211, "Delete"), (219, "Left Windows"),
             (220, "Right Windows"), (221, "Menu"), (222, "Power"), (223, "Sleep"), (227, "Wake"),
             (229, "Web Search"), (230, "Web Favorites"), (231, "Web Refresh"), (232, "Web Stop"),
             (233, "Web Forward"), (234, "Web Back"), (235, "My Computer"), (236, "Mail"),
             (237, "Media Select")]


def engine_english():
    t = ["-"] * ENGINE_SIZE
    t[0] = "Engine texts"
    t[1] = "Input"
    t[2] = "Keyboard and mouse"
    t[3] = "Joystick"
    t[4] = "None"
    assert len(KEYS_LOW) == 84 and len(KEYS_HIGH) == 61
    for code, name in enumerate(KEYS_LOW):
        t[5 + code] = name
    for i, (_, name) in enumerate(KEYS_HIGH):
        t[89 + i] = name
    mouse_buttons = ["Left Mouse Button", "Right Mouse Button", "Middle Mouse Button"] + \
        ["Mouse Button %d" % n for n in range(4, 9)]
    for i, name in enumerate(mouse_buttons):
        t[150 + i] = name
    for i in range(26):
        t[158 + i] = "Button %d" % (i + 1)
    mouse_axes = ["Mouse X", "Mouse Y", "Mouse Wheel"] + ["Mouse Axis %d" % n for n in range(4, 11)]
    for i, name in enumerate(mouse_axes):
        t[184 + i] = name
    for i in range(10):
        t[194 + i] = "Axis %d" % (i + 1)
    for i in range(4):
        t[204 + i] = "Hat %d" % (i + 1)
    for i in range(10):
        t[208 + i] = "Slider %d" % (i + 1)
    # Suffixes shared with the slider names above: the input screens append them to an axis or
    # slider name to tell its mode (axis modes 0 to 3 read 212 to 215, slider modes 0 to 7 read
    # 216 to 223).
    for i, suffix in enumerate([" (+)", " (-)", " (full)", " (full, inverted)"]):
        t[212 + i] = suffix
    for i, suffix in enumerate([" X (+)", " X (-)", " Y (+)", " Y (-)", " X (full)", " X (inverted)",
                                " Y (full)", " Y (inverted)"]):
        t[216 + i] = suffix
    for i, suffix in enumerate([" (centre)", " (up)", " (down)", " (right)", " (left)", " (up right)",
                                " (up left)", " (down right)", " (down left)"]):
        t[224 + i] = suffix
    t[233] = "Full screen"
    t[234] = "Window"
    t[235] = "Press a key"
    t[236] = "Move an axis"
    t[237] = "Not bound"
    t[238] = "Sensitivity"
    t[239] = "Device"
    # Appended to a graphics option that takes effect only at the next start (the compositors
    # are made at start-up).
    t[240] = " (at the next start)"
    t[254] = "On"
    t[255] = "Off"
    t[256] = "Music"
    t[257] = "Glow"
    t[258] = "Effects"
    t[259] = "Classic"
    t[260] = "Vivid"
    t[261] = "Soft"
    t[262] = "Standard"
    t[263] = "Custom"
    return t


def game_english():
    t = ["-"] * GAME_SIZE
    t[0] = "Game texts"
    for i, name in enumerate(LANGUAGES):
        t[1 + i] = name
    # Controls screen: side texts 17 to 36 and 43, captions 46 to 65 and 70 to 72.
    # In the order of the screen's rows, which stand for the profile's block positions 15, 14,
    # 16, 17, 18, 19, 24, 25, 12, 20, 21, 22, 23 and 0 to 4 (the five weapon groups).
    actions = ["Pitch down", "Pitch up", "Turn left", "Turn right", "Roll left", "Roll right",
               "Forward", "Backward", "Boost", "Strafe left", "Strafe right", "Rise", "Sink",
               "Fire", "Special", "Third weapons", "Fourth weapons", "Fifth weapons"]
    t[17] = "Device"
    t[18] = "Sensitivity"
    for i, name in enumerate(actions):
        t[19 + i] = name
        t[48 + i] = name
    t[41] = "Joystick"
    t[43] = "Pause"
    t[46] = "Controller"
    t[47] = "Analog sensitivity"
    t[70] = "Press the new input now"
    t[72] = "Pause menu"
    t[73] = "Far beyond the last star,"
    t[74] = "a light still waits to be found."
    t[75] = "Fly."
    t[78] = "Yes"
    t[79] = "No"
    t[80] = "Locked"
    # The home menus' entries (89 stands for the first entry of the main and the score-attack
    # home alike, which start a story or a score attack: a word that fits both; 92 leads to the
    # screen that clears saved stories).
    t[84] = "Story"
    t[86] = SCORE_ATTACK
    t[89] = "Play"
    t[91] = "Options"
    t[92] = "Save data"
    t[93] = "Exit"
    # The stage select's row of a stage that has no ship to show: this, then the stage's number.
    t[94] = "Stage "
    t[95] = "Rankings"
    t[96] = "Continue"
    t[99] = "Score"
    t[100] = "New record: sign your name"
    t[101] = "Rankings"
    t[102] = "Resolution"
    t[103] = "Visual style"
    t[104] = "Master volume"
    t[105] = "Music"
    # The questions of the controls screen's save, restore and exit (with changes not saved).
    t[106] = "Save these controls?"
    t[107] = "Restore the default controls?"
    t[108] = "Leave without saving your changes?"
    # The pause menu's exit question: in a mode without backups, and in one with them (the
    # story), where leaving drops the score the last backup does not hold.
    t[436] = "Leave this run?"
    t[437] = "Leave this run?\nThe score since the last backup is lost"
    t[111] = "Language"
    t[112] = "Display"
    t[113] = "Controls"
    t[115] = "Back"
    t[116] = "Save"
    t[117] = "Save and continue"
    t[118] = "Back without saving"
    t[119] = "Restore defaults"
    t[120] = "Slot "
    t[121] = "Slot "
    t[122] = "Empty"
    t[123] = "New story"
    t[126] = "Resume"
    t[128] = "Hold on"
    t[129] = "VANQUISHED"
    t[132] = "In the beginning there was only the dark."
    t[133] = "Then the crystals woke, and the dark learned to sing."
    t[134] = "Their song drew ships from every corner of the void."
    t[135] = "Some came to listen. Others came to take."
    t[136] = "You came to answer."
    t[141] = "A dream is over. The journey goes on."
    t[145] = "The first gate opens."
    # The milestone's words when an area's first level is done, and the four lines each area's
    # presentation types (areas 0 to 4).
    t[146] = "The second gate opens."
    t[147] = "The third gate opens."
    t[148] = "The last gate opens."
    areas = [["Here the journey begins.", "The blue deep holds the first lights.",
              "Follow the route the map has drawn.", "Every gate leads further out."],
             ["A place between the places.", "Nothing here keeps its shape for long.",
              "Find the marker that leads you back.", "The wheel remembers every step."],
             ["The warm drift opens before you.", "Its stars burn close and low.",
              "Guardians keep its crossings.", "Light them all to pass."],
             ["The cold reach lies ahead.", "Its silence carries far.",
              "Few ships have come this way.", "Mind your armour."],
             ["The last shore of the map.", "Beyond it no route is drawn.",
              "What waits there waits for you.", "Fly."]]
    for a, lines in enumerate(areas):
        for i, line in enumerate(lines):
            t[156 + 4 * a + i] = line
    t[176] = "Mission complete"
    t[177] = "Mission failed"
    for i in range(180, 186):
        t[i] = ["An old guardian stirs ahead.", "Its armour gives way only to patient fire.",
                "The swarm mother is near.", "Break her escorts before you strike.",
                "A shadow follows your trail.", "Keep moving and never let it close in."][i - 180]
    for i in range(186, 189):
        t[i] = ["Colours of the void", "choose the light", "that flies with you"][i - 186]
    for i in range(189, 196):
        t[i] = ["The heart of the storm awakens.", "It does not forgive.", "Watch its arms, not its eyes.",
                "Strike the glowing cores.", "Every core you break slows it down.",
                "When it falls silent, do not wait.", "Finish it."][i - 189]
    t[196] = "Warning: hull breached"
    t[197] = "The guardian is weakening"
    t[198] = "Press on!"
    for i in range(199, 204):
        t[i] = ["Trial complete", "The arena falls quiet", "Your name is remembered",
                "A new challenge waits", "Return when you are ready"][i - 199]
    t[204] = "The altar hums with power."
    t[205] = "Destroy it to wake up."
    t[206] = "Until then, hold your fire."
    t[207] = "And so the song went on."
    t[208] = "Thank you for flying."
    t[209] = "How to fly"
    # The level selection's seven demonstration pages, in the order the ship shows them.
    pages = [("Turning", "Yaw left and right,\nthen pitch up and down."),
             ("Thrust", "Fly forward; the tunnel\nstarts to move."),
             ("Sliding", "Rise and sink, strafe,\nand fly backward."),
             ("Rolling", "Roll right, then left."),
             ("Boost", "Boost for a burst of speed."),
             ("First weapons", "Fire the first weapon group."),
             ("Second weapons", "Fire the second weapon group.\nAccept to start flying.")]
    for p, (title, body) in enumerate(pages):
        t[210 + 2 * p] = title
        t[211 + 2 * p] = body
    t[224] = "Spirit rising"
    t[225] = "Spirit ready"
    t[226] = "Spirit fading"
    t[227] = "NO ARMOUR"
    t[228] = "Gas bottles attached"
    t[229] = "Add-on packs attached"
    bosses = ["Mobula Alpha", "Mobula Tau", "Mobula Mu", "Mobula Psi"]
    for i, name in enumerate(bosses):
        t[231 + i] = name
    for i, line in enumerate(["Keeper of the first gate", "Hunter of the deep rings",
                              "Warden of the silent belt", "Herald of the last storm"]):
        t[241 + i] = line
    for i, line in enumerate(["Slow and heavy", "Fast and restless", "Patient and precise",
                              "Relentless"]):
        t[246 + i] = line
    t[251] = "Choose your ship"
    t[252] = "Speed"
    t[253] = "Armour"
    t[254] = "Firepower"
    # The cockpit's weapon-charge icons: the boost and the six weapons.
    t[255] = "Boost"
    t[256] = "Shotgun"
    t[257] = "Missile"
    t[258] = "Laser"
    t[259] = "Storm"
    t[235] = "Omega"
    t[416] = "Gemini"
    t[269] = "TIME UP"
    t[271] = "FULL"
    t[272] = "Two crystals found"
    for i, line in enumerate(["The crystals sing together.", "Their song grows stronger.",
                              "Find the others.", "The last ones hide well.", "Listen for them."]):
        t[280 + i] = line
    # The item kinds' names (301 is not used).
    items = ["Goal marker", "Area marker", "Weapon up", "Thisauros", "Soul vial", "Armour up", "Bonus", "Gas",
             "Left gas bottle", "Right gas bottle", "Extra bonus", "-", "Key", "Message", "Add-on",
             "First add-on pack", "Second add-on pack"]
    for i, name in enumerate(items):
        t[290 + i] = name
    t[307] = "SLOW DOWN"
    t[308] = "The final light has been set free"
    t[309] = "The gates of the previous area are open"
    # Shown when the player's ship is lost and the run ends.
    t[310] = "Ship lost. Run over."
    t[312] = "Wrong order"
    t[313] = "Score"
    t[314] = "Level"
    t[316] = "LEVEL UP"
    # The story home's entry into the score-attack menu (the survival menu, whose first entry
    # starts a run); also the title of a notification of an unknown kind.
    t[328] = SCORE_ATTACK
    t[336] = "Difficulty"
    t[337] = "Easy"
    t[338] = "Medium"
    t[339] = "Hard"
    t[340] = "Ultimate"
    t[341] = SCORE_ATTACK
    # The notifications' titles and texts, by kind (the notification log's table of ids): areas
    # 1 to 4 complete (kinds 0, 2, 4, 6), the four bosses (1, 3, 5, 7), every item (8), the second
    # thisauros (9), the story (10), the boss trial (11, 23), every thisauros (12), the three
    # scores (13 to 15), a star (16), the trials won (17 to 20), the hit chain (21), a boss without
    # a hit (22) and three kinds nothing marks (24 to 26). 353 and 354 belong to no kind.
    notifications = {
        0: (355, "First area complete", 381, "Every goal of the first area is reached."),
        1: (356, "Warden defeated", 382, "The warden's eye is closed."),
        2: (357, "Second area complete", 383, "Every goal of the second area is reached."),
        3: (358, "Squid defeated", 384, "The squid sinks into the dark."),
        4: (359, "Third area complete", 385, "Every goal of the third area is reached."),
        5: (360, "Serpent defeated", 386, "The serpent is still."),
        6: (361, "Fourth area complete", 387, "Every goal of the fourth area is reached."),
        7: (362, "Last boss defeated", 388, "The last guardian has fallen."),
        8: (363, "Every item collected", 389, "Nothing was left behind."),
        9: (364, "Score multiplier", 390, "Two thisauros raise your score multiplier."),
        10: (368, "Story complete", 394, "Every area is complete."),
        11: (369, "Trial champion", 395, "You won the boss trial."),
        12: (370, "Every thisauros found", 396, "Every thisauros is yours."),
        13: (371, "25000 points", 397, "You scored 25000 points."),
        14: (372, "50000 points", 398, "You scored 50000 points."),
        15: (373, "100000 points", 399, "You scored 100000 points."),
        16: (374, "Swallowed by a star", 400, "A star was too close."),
        17: (377, "First trial won", 403, "You won your first trial."),
        18: (378, "Second trial won", 404, "You won your second trial."),
        19: (379, "Third trial won", 405, "You won your third trial."),
        20: (380, "Fourth trial won", 406, "You won your fourth trial."),
        21: (376, "Hundred-hit chain", 402, "A hundred hits in one chain."),
        22: (375, "Untouched", 401, "You defeated a boss without a scratch."),
        23: (408, "Trial guardian defeated", 409, "The trial's guardian has fallen."),
        24: (365, "Hidden light", 391, "A light no map shows."),
        25: (366, "Hidden path", 392, "A way no gate opens."),
        26: (367, "Hidden song", 393, "A tune no one plays."),
    }
    for title_id, title, data_id, data in notifications.values():
        t[title_id] = title
        t[data_id] = data
    t[353] = t[354] = "Notification"
    t[407] = "Choose a difficulty"
    # The clear-data question's first answer.
    t[411] = "Delete"
    t[412] = "Glow"
    t[413] = "Quality"
    t[414] = "Omega marker"
    t[418] = "The twin stars"
    t[419] = "Two minds, one will"
    t[426] = "GET READY"
    t[427] = "GO!"
    t[450] = "You have crossed into the limbus"
    t[452] = "Settings not saved"
    t[451] = "Find the marker that leads you back"
    return t


# The other seven languages' words, one file each in scripts/languages (ids 1 to 7 in order), as
# dictionaries from text id to text: ENGINE and GAME, and NOTIFICATIONS, game texts kept in a
# block of their own. A line a file does not give keeps the English text.
LANGUAGE_FILES = ["deutsch", "francais", "espanol", "italiano", "japanese", "chinese", "portugues"]


def translations(lang):
    if lang == 0:
        return {}, {}
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "languages",
                        LANGUAGE_FILES[lang - 1] + ".py")
    words = {}
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), words)
    game = dict(words.get("GAME", {}))
    game.update(words.get("NOTIFICATIONS", {}))
    return words.get("ENGINE", {}), game


def write_table(path, title, lines):
    # Written beside the table and renamed over it, so an interrupted build leaves no torn table.
    partial = path + ".part"
    with open(partial, "w", encoding="utf-8", newline="\n") as f:
        f.write("\ufeff")
        f.write("// %s\n" % title)
        f.write("// One text per line, in index order; \\n inside a text is a line break.\n")
        for line in lines:
            assert line and "\n" not in line and not line.startswith("//"), line
            f.write(line)
            f.write("\n")
    os.replace(partial, path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-language-tables.py <output folder, the game's Media/Textures/Ads>")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    engine = engine_english()
    game = [line.replace("\n", "\\n") for line in game_english()]
    for lang in range(8):
        e = list(engine)
        g = list(game)
        engine_words, game_words = translations(lang)
        for k, v in engine_words.items():
            e[k] = v
        for k, v in game_words.items():
            g[k] = v.replace("\n", "\\n")
        name = LANGUAGES[lang]
        write_table(os.path.join(folder, "d_%d.png" % lang), "Engine texts: %s" % name, e)
        write_table(os.path.join(folder, "m_%d.png" % lang), "Game texts: %s" % name, g)


if __name__ == "__main__":
    main()
