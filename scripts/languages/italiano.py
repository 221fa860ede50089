"""Italiano texts (language 4): engine and game text ids to their words. An id missing here
keeps the English text of scripts/make-language-tables.py."""

ENGINE = {
    2: 'Tastiera e mouse',
    4: 'Nessuno',
    233: 'Schermo intero',
    234: 'Finestra',
    254: 'Sì',
    255: 'No',
    256: 'Musica',
    257: 'Bagliore',
    258: 'Effetti',
}

GAME = {
    78: 'Sì',
    79: 'No',
    80: 'Bloccato',
    84: 'Storia',
    86: 'Caccia al punteggio',
    89: 'Gioca',
    91: 'Opzioni',
    92: 'Salvataggi',
    93: 'Esci',
    95: 'Classifica',
    102: 'Risoluzione',
    105: 'Musica',
    111: 'Lingua',
    113: 'Comandi',
    115: 'Indietro',
    126: 'Riprendi',
    328: 'Caccia al punteggio',
    341: 'Caccia al punteggio',
    411: 'Elimina',
}
