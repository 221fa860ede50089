"""Português texts (language 7): engine and game text ids to their words. An id missing here
keeps the English text of scripts/make-language-tables.py."""

ENGINE = {
    2: 'Teclado e rato',
    4: 'Nenhum',
    233: 'Ecrã inteiro',
    234: 'Janela',
    254: 'Ligado',
    255: 'Desligado',
    256: 'Música',
    257: 'Brilho',
    258: 'Efeitos',
}

GAME = {
    78: 'Sim',
    79: 'Não',
    80: 'Bloqueado',
    84: 'História',
    86: 'Ataque de pontos',
    89: 'Jogar',
    91: 'Opções',
    92: 'Dados guardados',
    93: 'Sair',
    95: 'Classificação',
    102: 'Resolução',
    105: 'Música',
    111: 'Idioma',
    113: 'Controlos',
    115: 'Voltar',
    126: 'Retomar',
    328: 'Ataque de pontos',
    341: 'Ataque de pontos',
    411: 'Apagar',
}
