"""Français texts (language 2): engine and game text ids to their words. An id missing here
keeps the English text of scripts/make-language-tables.py."""

ENGINE = {
    2: 'Clavier et souris',
    4: 'Aucun',
    233: 'Plein écran',
    234: 'Fenêtre',
    254: 'Activé',
    255: 'Désactivé',
    256: 'Musique',
    257: 'Lueur',
    258: 'Effets',
}

GAME = {
    78: 'Oui',
    79: 'Non',
    80: 'Verrouillé',
    84: 'Histoire',
    86: 'Course au score',
    89: 'Jouer',
    91: 'Options',
    92: 'Sauvegardes',
    93: 'Quitter',
    95: 'Classement',
    102: 'Résolution',
    105: 'Musique',
    111: 'Langue',
    113: 'Commandes',
    115: 'Retour',
    126: 'Reprendre',
    328: 'Course au score',
    341: 'Course au score',
    411: 'Supprimer',
}
