"""Español texts (language 3): engine and game text ids to their words. An id missing here
keeps the English text of scripts/make-language-tables.py."""

ENGINE = {
    2: 'Teclado y ratón',
    4: 'Ninguno',
    233: 'Pantalla completa',
    234: 'Ventana',
    254: 'Sí',
    255: 'No',
    256: 'Música',
    257: 'Brillo',
    258: 'Efectos',
}

GAME = {
    78: 'Sí',
    79: 'No',
    80: 'Bloqueado',
    84: 'Historia',
    86: 'Ataque de puntos',
    89: 'Jugar',
    91: 'Opciones',
    92: 'Partidas guardadas',
    93: 'Salir',
    95: 'Clasificación',
    102: 'Resolución',
    105: 'Música',
    111: 'Idioma',
    113: 'Controles',
    115: 'Volver',
    126: 'Continuar',
    328: 'Ataque de puntos',
    341: 'Ataque de puntos',
    411: 'Borrar',
}
