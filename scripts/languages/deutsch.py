"""Deutsch texts (language 1): engine and game text ids to their words. An id missing here
keeps the English text of scripts/make-language-tables.py."""

ENGINE = {
    2: 'Tastatur und Maus',
    4: 'Keine',
    233: 'Vollbild',
    234: 'Fenster',
    254: 'An',
    255: 'Aus',
    256: 'Musik',
    257: 'Leuchten',
    258: 'Effekte',
}

GAME = {
    78: 'Ja',
    79: 'Nein',
    80: 'Gesperrt',
    84: 'Geschichte',
    86: 'Punktejagd',
    89: 'Spielen',
    91: 'Optionen',
    92: 'Spielstände',
    93: 'Beenden',
    95: 'Bestenliste',
    102: 'Auflösung',
    105: 'Musik',
    111: 'Sprache',
    113: 'Steuerung',
    115: 'Zurück',
    126: 'Weiter',
    328: 'Punktejagd',
    341: 'Punktejagd',
    411: 'Löschen',
}
