#!/usr/bin/env python3
"""Writes the unified procedure table of this release (4149 rows) as code;description;total.

The rows are built from the group / sub-group / form-of-organisation structure of the table and
word lists per form; every choice is derived from the code, so the output is the same on every run.
Usage: make_tabunif.py OUTPUT       (writes the file)
       make_tabunif.py --check FILE (fails when FILE differs from what would be written)
"""
import hashlib
import sys

TOTAL_ROWS = 4149
FIRST = ("0101010010", "ATIVIDADE EDUCATIVA/ORIENTACAO EM GRUPO NA ATENCAO BASICA", 0.00)
LAST = ("0803010109", "DESLOCAMENTO DE PACIENTE, POR TRANSPORTE TERRESTRE, PARA CADA 50 KM DE DISTANCIA", 3.00)


def check_digit(base9):
    r = sum(int(d) * w for d, w in zip(base9, range(1, 10))) % 11
    return "0" if r == 10 else str(r)


def h(*parts):
    return int(hashlib.sha256("|".join(parts).encode()).hexdigest()[:12], 16)


PARTS_BODY = ["CABECA", "PESCOCO", "TORAX", "ABDOMEN", "PELVE", "COLUNA CERVICAL", "COLUNA TORACICA",
              "COLUNA LOMBO-SACRA", "BRACO", "ANTEBRACO", "COTOVELO", "PUNHO", "MAO", "QUADRIL", "COXA",
              "JOELHO", "PERNA", "TORNOZELO", "PE", "OMBRO", "CLAVICULA", "ESCAPULA", "BACIA", "CRANIO",
              "SEIOS DA FACE", "MANDIBULA", "ARTICULACAO TEMPORO-MANDIBULAR", "ESTERNO", "COSTELAS",
              "SACRO-COCCIX", "CALCANEO", "DEDOS DA MAO", "ANTEPE", "ORBITAS", "SELA TURCICA", "MASTOIDES"]
ANALYTES = ["ACIDO URICO", "ALBUMINA", "AMILASE", "BILIRRUBINA TOTAL E FRACOES", "CALCIO", "CALCIO IONIZAVEL",
            "CLORETO", "COLESTEROL HDL", "COLESTEROL LDL", "COLESTEROL TOTAL", "CREATININA", "CREATINOFOSFOQUINASE (CPK)",
            "FERRITINA", "FERRO SERICO", "FOSFATASE ALCALINA", "FOSFORO", "GAMA-GLUTAMIL-TRANSFERASE (GAMA GT)",
            "GLICOSE", "HEMOGLOBINA GLICOSILADA", "LIPASE", "MAGNESIO", "POTASSIO", "PROTEINAS TOTAIS",
            "SODIO", "TRANSAMINASE OXALACETICA (TGO)", "TRANSAMINASE PIRUVICA (TGP)", "TRIGLICERIDEOS", "UREIA",
            "VITAMINA B12", "ACIDO FOLICO", "CORTISOL", "ESTRADIOL", "FSH", "LH", "PROLACTINA", "PROGESTERONA",
            "TESTOSTERONA", "TIROXINA (T4)", "TIROXINA LIVRE (T4 LIVRE)", "TRIIODOTIRONINA (T3)",
            "HORMONIO TIRESTIMULANTE (TSH)", "INSULINA", "PARATORMONIO", "GONADOTROFINA CORIONICA",
            "ALFA-FETOPROTEINA", "ANTIGENO PROSTATICO ESPECIFICO (PSA)", "ANTIGENO CARCINOEMBRIONARIO (CEA)",
            "DESIDROGENASE LATICA", "ALDOLASE", "AMONIA", "LITIO", "DIGOXINA", "FENITOINA", "CARBAMAZEPINA",
            "ACIDO VALPROICO", "FENOBARBITAL", "CHUMBO", "MERCURIO", "ZINCO", "COBRE", "HAPTOGLOBINA",
            "TRANSFERRINA", "CERULOPLASMINA", "MIOGLOBINA", "TROPONINA", "PEPTIDEO C", "ALDOSTERONA", "RENINA",
            "HORMONIO DO CRESCIMENTO (HGH)", "17-HIDROXIPROGESTERONA", "DEIDROEPIANDROSTERONA (DHEA)",
            "IMUNOGLOBULINA A (IGA)", "IMUNOGLOBULINA E (IGE)", "IMUNOGLOBULINA G (IGG)", "IMUNOGLOBULINA M (IGM)",
            "COMPLEMENTO C3", "COMPLEMENTO C4", "PROTEINA C REATIVA", "ALFA-1-ANTITRIPSINA", "BETA-2-MICROGLOBULINA"]
MATERIALS = ["SANGUE", "URINA", "FEZES", "LIQUOR", "LIQUIDO SINOVIAL", "SECRECAO VAGINAL", "ESCARRO",
             "SECRECAO URETRAL", "LIQUIDO PLEURAL", "LIQUIDO ASCITICO"]
AGENTS = ["CITOMEGALOVIRUS", "TOXOPLASMA", "RUBEOLA", "HEPATITE A (HAV)", "HEPATITE B (HBS)", "HEPATITE C (HCV)",
          "HIV-1 E HIV-2", "HTLV-1 E HTLV-2", "EPSTEIN-BARR", "HERPES SIMPLES", "VARICELA-ZOSTER", "SARAMPO",
          "CAXUMBA", "DENGUE", "FEBRE AMARELA", "LEPTOSPIRA", "TREPONEMA PALLIDUM", "CHLAMYDIA", "MYCOPLASMA",
          "BRUCELLA", "TRYPANOSOMA CRUZI", "LEISHMANIA", "SCHISTOSOMA", "HISTOPLASMA", "PARACOCCIDIOIDES",
          "ASPERGILLUS", "CANDIDA", "ESTREPTOLISINA O", "HELICOBACTER PYLORI", "LISTERIA"]
ORGANS = ["ESTOMAGO", "ESOFAGO", "DUODENO", "INTESTINO DELGADO", "COLON", "RETO", "FIGADO", "VESICULA BILIAR",
          "PANCREAS", "BACO", "RIM", "URETER", "BEXIGA", "URETRA", "PROSTATA", "TESTICULO", "UTERO", "OVARIO",
          "TROMPA", "MAMA", "TIREOIDE", "PARATIREOIDE", "SUPRA-RENAL", "PULMAO", "PLEURA", "MEDIASTINO",
          "LARINGE", "FARINGE", "AMIGDALA", "GLANDULA SALIVAR", "PELE", "LINFONODO", "OSSO", "MUSCULO",
          "NERVO PERIFERICO", "VULVA", "VAGINA", "COLO UTERINO", "PENIS", "PALPEBRA"]
SIDES = ["UNILATERAL", "BILATERAL"]
DRUGS = ["ACITRETINA", "ADALIMUMABE", "ALENDRONATO", "AMANTADINA", "AZATIOPRINA", "BROMOCRIPTINA", "CABERGOLINA",
         "CALCITRIOL", "CICLOSPORINA", "CIPROTERONA", "CLOZAPINA", "DANAZOL", "DEFEROXAMINA", "DESMOPRESSINA",
         "DONEPEZILA", "ENTACAPONA", "ETANERCEPTE", "FILGRASTIM", "GABAPENTINA", "GALANTAMINA", "GOSSERRELINA",
         "HIDROXICLOROQUINA", "HIDROXIUREIA", "IMIGLUCERASE", "INFLIXIMABE", "INTERFERON ALFA", "INTERFERON BETA",
         "ISOTRETINOINA", "LAMIVUDINA", "LAMOTRIGINA", "LEFLUNOMIDA", "LEUPRORRELINA", "MESALAZINA",
         "METOTREXATO", "MICOFENOLATO DE MOFETILA", "OLANZAPINA", "OCTREOTIDA", "PENICILAMINA", "PRAMIPEXOL",
         "QUETIAPINA", "RALOXIFENO", "RIBAVIRINA", "RISPERIDONA", "RIVASTIGMINA", "SELEGILINA", "SEVELAMER",
         "SIROLIMO", "SOMATROPINA", "SULFASSALAZINA", "TACROLIMO", "TOPIRAMATO", "TRIPTORRELINA",
         "VIGABATRINA", "ZIPRASIDONA", "ALFAEPOETINA", "ALFAINTERFERONA", "BETAINTERFERONA", "TOXINA BOTULINICA",
         "TERIPARATIDA", "BUDESONIDA", "FORMOTEROL", "SALMETEROL", "CLOBAZAM", "ETOSSUXIMIDA", "PIRIDOSTIGMINA",
         "TRIENTINA", "BIOTINIDASE", "CALCITONINA", "CIPROFIBRATO", "ATORVASTATINA", "SINVASTATINA", "PRAVASTATINA",
         "FLUVASTATINA", "BEZAFIBRATO", "GENFIBROZILA", "ACIDO URSODESOXICOLICO", "PANCREATINA", "DORNASE ALFA",
         "TOBRAMICINA", "SACARATO DE HIDROXIDO FERRICO", "CLORIDRATO DE SEVELAMER", "PAMIDRONATO"]
FORMS_DRUG = ["5 MG (POR COMPRIMIDO)", "10 MG (POR COMPRIMIDO)", "20 MG (POR COMPRIMIDO)", "25 MG (POR COMPRIMIDO)",
              "50 MG (POR COMPRIMIDO)", "100 MG (POR CAPSULA)", "250 MG (POR CAPSULA)", "500 MG (POR COMPRIMIDO)",
              "1 MG/ML SOLUCAO ORAL (POR FRASCO)", "INJETAVEL (POR FRASCO-AMPOLA)", "INJETAVEL (POR SERINGA PREENCHIDA)"]
OPM = ["PROTESE", "ORTESE", "PLACA", "PARAFUSO", "HASTE", "FIO", "STENT", "CATETER", "VALVULA", "MALHA", "CANULA",
       "ENXERTO", "CLIPE", "ELETRODO", "MARCAPASSO", "LENTE INTRA-OCULAR", "APARELHO AUDITIVO", "CADEIRA DE RODAS",
       "MULETA", "BENGALA", "ANDADOR", "PALMILHA", "CALCADO ORTOPEDICO", "COLAR CERVICAL", "COLETE"]
OPM_ATTR = ["DE TITANIO", "DE ACO INOXIDAVEL", "DE POLIETILENO", "DE SILICONE", "AUTO-EXPANSIVEL", "ARTICULADA",
            "NAO ARTICULADA", "INFANTIL", "ADULTO", "SOB MEDIDA", "PRE-MOLDADA", "BIOABSORVIVEL", "CIMENTADA",
            "NAO CIMENTADA", "RECOBERTA", "TIPO CONVENCIONAL"]
SURG_VERBS = ["BIOPSIA DE", "EXERESE DE LESAO DE", "RESSECCAO PARCIAL DE", "RESSECCAO TOTAL DE", "DRENAGEM DE",
              "SUTURA DE", "RECONSTRUCAO DE", "RETIRADA DE CORPO ESTRANHO DE", "EXPLORACAO CIRURGICA DE",
              "TRATAMENTO CIRURGICO DE LESAO DE", "CAUTERIZACAO DE", "PUNCAO DE", "ANASTOMOSE DE",
              "DERIVACAO DE", "DESBRIDAMENTO DE", "FIXACAO DE", "RECONSTITUICAO DE", "PLASTICA DE",
              "ENDOSCOPIA CIRURGICA DE", "VIDEOLAPAROSCOPIA DE"]
ACTIONS = ["ATENDIMENTO", "ACOMPANHAMENTO", "AVALIACAO", "ORIENTACAO", "VISITA DOMICILIAR", "CONSULTA",
           "ATENDIMENTO EM GRUPO", "TERAPIA INDIVIDUAL", "TERAPIA EM GRUPO", "SESSAO"]
PROFS = ["MEDICO", "ENFERMEIRO", "PSICOLOGO", "ASSISTENTE SOCIAL", "FISIOTERAPEUTA", "FONOAUDIOLOGO",
         "NUTRICIONISTA", "TERAPEUTA OCUPACIONAL", "FARMACEUTICO", "CIRURGIAO DENTISTA", "AGENTE COMUNITARIO DE SAUDE",
         "TECNICO DE ENFERMAGEM", "EDUCADOR FISICO", "PROFISSIONAL DE NIVEL SUPERIOR", "PROFISSIONAL DE NIVEL MEDIO"]
SETTINGS = ["NA ATENCAO BASICA", "NA ATENCAO ESPECIALIZADA", "EM CENTRO DE ATENCAO PSICOSSOCIAL",
            "EM HOSPITAL-DIA", "EM DOMICILIO", "EM UNIDADE DE PRONTO ATENDIMENTO", "NA REDE DE REABILITACAO",
            "EM SERVICO DE ATENCAO DOMICILIAR"]
CONDITIONS = ["HIPERTENSAO ARTERIAL", "DIABETES MELLITUS", "TUBERCULOSE", "HANSENIASE", "ASMA", "DOENCA RENAL CRONICA",
              "INSUFICIENCIA CARDIACA", "DOENCA PULMONAR OBSTRUTIVA CRONICA", "EPILEPSIA", "DEPRESSAO",
              "TRANSTORNO MENTAL GRAVE", "DEPENDENCIA QUIMICA", "OBESIDADE", "DESNUTRICAO", "GESTANTE DE ALTO RISCO",
              "RECEM-NASCIDO DE RISCO", "PACIENTE ONCOLOGICO", "PACIENTE OSTOMIZADO", "DEFICIENCIA AUDITIVA",
              "DEFICIENCIA VISUAL", "DEFICIENCIA FISICA", "DEFICIENCIA INTELECTUAL", "PACIENTE QUEIMADO",
              "LESAO MEDULAR", "ACIDENTE VASCULAR CEREBRAL", "DOENCA DE PARKINSON", "ESCLEROSE MULTIPLA",
              "FIBROSE CISTICA", "HEMOFILIA", "ANEMIA FALCIFORME"]
TEETH = ["DENTE PERMANENTE UNIRRADICULAR", "DENTE PERMANENTE BIRRADICULAR", "DENTE PERMANENTE COM TRES OU MAIS RAIZES",
         "DENTE DECIDUO", "DENTE INCLUSO", "DENTE SEMI-INCLUSO", "RAIZ RESIDUAL", "ELEMENTO SUPRANUMERARIO"]
DENT = ["RESTAURACAO DE", "EXODONTIA DE", "TRATAMENTO ENDODONTICO DE", "RETRATAMENTO ENDODONTICO DE",
        "PULPOTOMIA DE", "CAPEAMENTO PULPAR DE", "SELAMENTO PROVISORIO DE", "RASPAGEM E ALISAMENTO DE",
        "APLICACAO DE SELANTE EM", "REIMPLANTE DE"]
IMG = ["RADIOGRAFIA DE", "TOMOGRAFIA COMPUTADORIZADA DE", "RESSONANCIA MAGNETICA DE", "ULTRASSONOGRAFIA DE",
       "CINTILOGRAFIA DE", "ANGIORRESSONANCIA DE", "ANGIOTOMOGRAFIA DE", "DENSITOMETRIA DE", "ARTERIOGRAFIA DE",
       "FLEBOGRAFIA DE"]
IMG_ATTR = ["", "(PA E LATERAL)", "(PA, LATERAL E OBLIQUA)", "COM CONTRASTE", "SEM CONTRASTE", "BILATERAL",
            "COM DOPPLER", "EM INCIDENCIAS ESPECIAIS"]
TRANSPL = ["RIM", "FIGADO", "CORACAO", "PULMAO", "PANCREAS", "CORNEA", "ESCLERA", "MEDULA OSSEA", "PELE",
           "TECIDO OSSEO", "VALVA CARDIACA", "TENDAO", "CARTILAGEM", "MEMBRANA AMNIOTICA", "SANGUE DE CORDAO UMBILICAL"]
TRANSPL_ACT = ["TRANSPLANTE DE", "RETRANSPLANTE DE", "PROCESSAMENTO DE", "CAPTACAO DE", "ACOMPANHAMENTO POS-TRANSPLANTE DE",
               "INTERCORRENCIA POS-TRANSPLANTE DE", "AVALIACAO PRE-TRANSPLANTE DE", "EXAMES PARA DOACAO DE",
               "ARMAZENAMENTO DE", "DISTRIBUICAO DE"]


def combos(a, b, sep=" "):
    return [(x + sep + y).strip() for x in a for y in b]


def interleave(lists):
    # round robin, so that a truncated list still covers every word list
    out, i = [], 0
    while any(i < len(l) for l in lists):
        for l in lists:
            if i < len(l):
                out.append(l[i])
        i += 1
    return out


def lab(prefix):
    return [prefix + " " + a for a in ANALYTES]


# (group, sub-group, form, count, candidate descriptions, value range in reais)
FORMS = []


def form(g, s, f, n, cands, lo, hi):
    FORMS.append((g, s, f, n, cands, lo, hi))


# 01 promotion and prevention
form("01", "01", "01", 40, ["ATIVIDADE EDUCATIVA/ORIENTACAO EM GRUPO NA ATENCAO BASICA"] +
     combos(["ATIVIDADE EDUCATIVA/ORIENTACAO EM GRUPO", "PRATICA CORPORAL/ATIVIDADE FISICA EM GRUPO",
             "ACAO COLETIVA DE ESCOVACAO DENTAL SUPERVISIONADA", "ACAO COLETIVA DE APLICACAO TOPICA DE FLUOR GEL"],
            SETTINGS + ["NA ESCOLA", "NA COMUNIDADE"]), 0, 0)
form("01", "01", "02", 40, combos(["VISITA DOMICILIAR POR", "ORIENTACAO INDIVIDUAL POR"], PROFS), 0, 0)
form("01", "02", "01", 40, combos(["INSPECAO SANITARIA DE", "LICENCIAMENTO SANITARIO DE", "COLETA DE AMOSTRA PARA ANALISE DE"],
                                    ["ESTABELECIMENTO DE SAUDE", "INDUSTRIA DE ALIMENTOS", "COMERCIO DE ALIMENTOS",
                                     "FARMACIA", "DROGARIA", "LABORATORIO", "AGUA PARA CONSUMO HUMANO",
                                     "SERVICO DE HEMOTERAPIA", "SERVICO DE RADIOLOGIA", "INSTITUICAO DE LONGA PERMANENCIA",
                                     "CRECHE", "ESCOLA", "CEMITERIO", "ESTACAO RODOVIARIA"]), 0, 0)
# 02 diagnosis
form("02", "01", "01", 60, combos(["COLETA DE MATERIAL PARA EXAME DE", "BIOPSIA PERCUTANEA DE", "PUNCAO ASPIRATIVA DE"], ORGANS), 2, 60)
form("02", "02", "01", 90, lab("DOSAGEM DE"), 1.85, 25)
form("02", "02", "02", 70, combos(["HEMOGRAMA", "CONTAGEM DE", "DETERMINACAO DE", "PESQUISA DE"],
                                    ["PLAQUETAS", "RETICULOCITOS", "RESISTENCIA GLOBULAR", "TEMPO DE SANGRAMENTO",
                                     "TEMPO DE COAGULACAO", "TEMPO DE PROTROMBINA", "TEMPO DE TROMBOPLASTINA PARCIAL",
                                     "FIBRINOGENIO", "FATOR VIII", "FATOR IX", "ANTITROMBINA III", "DIMERO D",
                                     "HEMOGLOBINA FETAL", "HEMOGLOBINA S", "CELULAS LE", "VELOCIDADE DE HEMOSSEDIMENTACAO",
                                     "ERITROBLASTOS", "FALCIZACAO"]), 2.73, 30)
form("02", "02", "03", 180, combos(["PESQUISA DE ANTICORPOS IGG CONTRA", "PESQUISA DE ANTICORPOS IGM CONTRA",
                                     "PESQUISA DE ANTIGENO DE", "DETECCAO DE RNA DE", "DETECCAO DE DNA DE",
                                     "TESTE RAPIDO PARA"], AGENTS), 3, 80)
form("02", "02", "05", 60, combos(["ANALISE DE CARACTERES FISICOS, ELEMENTOS E SEDIMENTO DA", "DOSAGEM DE PROTEINAS NA",
                                    "DOSAGEM DE GLICOSE NA", "PESQUISA DE SANGUE OCULTO NA", "DOSAGEM DE CREATININA NA",
                                    "CONTAGEM DE CELULAS NO"], MATERIALS), 2, 20)
form("02", "02", "08", 80, combos(["CULTURA DE BACTERIAS EM", "CULTURA PARA FUNGOS EM", "ANTIBIOGRAMA DE AMOSTRA DE",
                                    "BACILOSCOPIA DIRETA EM", "EXAME MICROLOGICO DIRETO EM", "PESQUISA DE PARASITAS EM",
                                    "IDENTIFICACAO DE MICOBACTERIAS EM", "BACTERIOSCOPIA (GRAM) EM"], MATERIALS), 4.2, 35)
form("02", "03", "01", 40, combos(["EXAME CITOPATOLOGICO DE", "EXAME ANATOMO-PATOLOGICO DE"], ORGANS[:20]), 7, 60)
form("02", "03", "02", 40, combos(["IMUNO-HISTOQUIMICA DE", "EXAME ANATOMO-PATOLOGICO PARA CONGELAMENTO DE"], ORGANS[:20]), 20, 120)
form("02", "04", "01", 110, combos(["RADIOGRAFIA DE"], combos(PARTS_BODY, ["", "(PA E LATERAL)", "(PA, LATERAL E OBLIQUA)"])),
     6.88, 40)
form("02", "04", "02", 40, combos(["RADIOGRAFIA CONTRASTADA DE", "ESTUDO RADIOLOGICO DE"], ORGANS[:20]), 20, 150)
form("02", "05", "01", 70, combos(["ULTRASSONOGRAFIA DE", "ULTRASSONOGRAFIA COM DOPPLER DE"], ORGANS[:35]), 24.2, 40)
form("02", "06", "01", 70, combos(["TOMOGRAFIA COMPUTADORIZADA DE"], combos(PARTS_BODY, ["", "COM CONTRASTE"])), 86.75, 180)
form("02", "07", "01", 60, combos(["RESSONANCIA MAGNETICA DE"], combos(PARTS_BODY, ["", "COM CONTRASTE"])), 268.75, 400)
form("02", "08", "01", 60, combos(["CINTILOGRAFIA DE", "CINTILOGRAFIA COM GALIO-67 DE", "ESTUDO FUNCIONAL DE"], ORGANS[:25]),
     100, 700)
form("02", "09", "01", 30, combos(["ENDOSCOPIA DIGESTIVA ALTA", "COLONOSCOPIA", "RETOSSIGMOIDOSCOPIA", "BRONCOSCOPIA",
                                    "LARINGOSCOPIA", "CISTOSCOPIA", "HISTEROSCOPIA", "COLPOSCOPIA", "ANUSCOPIA",
                                    "VIDEOLARINGOSCOPIA"], ["", "COM BIOPSIA", "COM RETIRADA DE CORPO ESTRANHO"]), 40, 250)
form("02", "10", "01", 40, combos(["ARTERIOGRAFIA DE", "FLEBOGRAFIA DE", "EMBOLIZACAO DIAGNOSTICA DE", "ANGIOGRAFIA DE"],
                                    ORGANS[:15]), 150, 900)
form("02", "11", "01", 120, combos(["ELETROCARDIOGRAMA", "ELETROENCEFALOGRAMA", "ELETRONEUROMIOGRAMA", "ESPIROMETRIA",
                                     "AUDIOMETRIA TONAL", "IMITANCIOMETRIA", "TONOMETRIA", "MAPEAMENTO DE RETINA",
                                     "CAMPIMETRIA", "TESTE ERGOMETRICO", "HOLTER 24 HORAS", "POLISSONOGRAFIA",
                                     "POTENCIAL EVOCADO AUDITIVO", "ECOCARDIOGRAFIA TRANSTORACICA", "BIOMETRIA ULTRASSONICA",
                                     "MONITORIZACAO AMBULATORIAL DE PRESSAO ARTERIAL", "TESTE DE CONTATO", "PROVA DE FUNCAO PULMONAR",
                                     "FUNDOSCOPIA", "GONIOSCOPIA"], ["", "EM ADULTO", "EM CRIANCA", "COM SEDACAO",
                                                                     "UNILATERAL", "BILATERAL"]), 3.5, 120)
form("02", "12", "01", 40, combos(["TIPAGEM ABO E FATOR RH", "PESQUISA DE ANTICORPOS IRREGULARES", "PROVA DE COMPATIBILIDADE",
                                    "FENOTIPAGEM DE SISTEMA", "TESTE DE ANTIGLOBULINA HUMANA"],
                                   ["EM DOADOR", "EM RECEPTOR", "EM GESTANTE", "EM RECEM-NASCIDO", "POR TECNICA EM GEL",
                                    "POR TECNICA EM TUBO", "EM PAINEL", "PRE-TRANSFUSIONAL"]), 1.37, 20)
form("02", "13", "01", 40, combos(["PESQUISA DE", "ISOLAMENTO DE", "IDENTIFICACAO DE"], AGENTS[:14]), 5, 60)
form("02", "14", "01", 20, combos(["TESTE RAPIDO PARA"], AGENTS[:20]), 1, 10)
# 03 clinical procedures
form("03", "01", "01", 80, ["CONSULTA MEDICA EM ATENCAO BASICA", "CONSULTA MEDICA EM ATENCAO ESPECIALIZADA"] +
     combos(["CONSULTA DE", "CONSULTA PRE-NATAL POR", "CONSULTA PUERPERAL POR", "CONSULTA DE RETORNO POR",
             "TELECONSULTA POR", "CONSULTA PARA AVALIACAO CLINICA DO FUMANTE POR"], PROFS), 0, 10)
form("03", "01", "04", 90, combos(ACTIONS, CONDITIONS, " DE "), 0, 30)
form("03", "01", "08", 80, combos(["ACOLHIMENTO DE PACIENTE", "ATENDIMENTO INDIVIDUAL DE PACIENTE",
                                    "ATENDIMENTO EM GRUPO DE PACIENTE", "ATENDIMENTO FAMILIAR DE PACIENTE"],
                                   combos(SETTINGS, ["", "(POR TURNO)", "(POR DIA)"])), 0, 45)
form("03", "02", "01", 120, combos(["ATENDIMENTO FISIOTERAPEUTICO EM PACIENTE COM", "ATENDIMENTO FISIOTERAPEUTICO NAS"],
                                    ["ALTERACOES MOTORAS", "DISFUNCOES UROGINECOLOGICAS", "TRANSTORNO RESPIRATORIO",
                                     "DISTURBIOS NEURO-CINETICO-FUNCIONAIS", "DISFUNCAO MUSCULO-ESQUELETICA",
                                     "DESORDENS DO DESENVOLVIMENTO NEURO-MOTOR", "QUEIMADURAS", "AMPUTACAO",
                                     "LESAO MEDULAR", "PARALISIA CEREBRAL", "PRE E POS-OPERATORIO CARDIOVASCULAR",
                                     "INSUFICIENCIA VENOSA", "LINFEDEMA", "CONTRATURA", "ARTROPLASTIA",
                                     "POS-OPERATORIO ORTOPEDICO", "FRATURA", "ENTORSE", "LOMBALGIA", "CERVICALGIA"]), 2.5, 10)
form("03", "03", "01", 140, combos(["TRATAMENTO DE", "TRATAMENTO CLINICO DE", "TRATAMENTO AMBULATORIAL DE"], CONDITIONS +
                                    ["GLAUCOMA", "CONJUNTIVITE", "DERMATOSE", "PSORIASE", "VITILIGO", "ACNE GRAVE",
                                     "OSTEOPOROSE", "ARTRITE REUMATOIDE", "LUPUS ERITEMATOSO", "HEPATITE VIRAL CRONICA",
                                     "ENDOMETRIOSE", "INFERTILIDADE", "PUBERDADE PRECOCE", "ACROMEGALIA",
                                     "HIPOTIREOIDISMO CONGENITO", "FENILCETONURIA"]), 5, 150)
form("03", "04", "01", 200, combos(["RADIOTERAPIA DE", "QUIMIOTERAPIA PALIATIVA DE", "QUIMIOTERAPIA ADJUVANTE DE",
                                     "QUIMIOTERAPIA NEO-ADJUVANTE DE", "HORMONIOTERAPIA DE", "BRAQUITERAPIA DE"],
                                    ["CARCINOMA DE " + o for o in ORGANS[:30]] + ["LEUCEMIA MIELOIDE AGUDA",
                                     "LEUCEMIA LINFOIDE AGUDA", "LINFOMA NAO HODGKIN", "LINFOMA DE HODGKIN",
                                     "MIELOMA MULTIPLO", "SARCOMA DE PARTES MOLES", "TUMOR DE WILMS",
                                     "NEUROBLASTOMA", "RETINOBLASTOMA", "MELANOMA MALIGNO"]), 30, 3500)
form("03", "05", "01", 40, combos(["HEMODIALISE", "DIALISE PERITONEAL AMBULATORIAL CONTINUA", "DIALISE PERITONEAL AUTOMATIZADA",
                                    "DIALISE PERITONEAL INTERMITENTE", "HEMODIAFILTRACAO"],
                                   ["(MAXIMO 3 SESSOES POR SEMANA)", "(EXCEPCIONALIDADE - MAXIMO 1 SESSAO POR SEMANA)",
                                    "EM PACIENTE HIV POSITIVO", "EM PACIENTE COM HEPATITE B", "EM PACIENTE COM HEPATITE C",
                                    "EM CRIANCA", "(TREINAMENTO)", "(POR MES)"]), 100, 2000)
form("03", "06", "01", 30, combos(["TRANSFUSAO DE", "AFERESE DE", "IRRADIACAO DE", "LAVAGEM DE"],
                                   ["CONCENTRADO DE HEMACIAS", "CONCENTRADO DE PLAQUETAS", "PLASMA FRESCO", "CRIOPRECIPITADO",
                                    "SANGUE TOTAL", "CONCENTRADO DE GRANULOCITOS", "CELULAS PROGENITORAS", "LEUCOCITOS"]), 7, 400)
form("03", "07", "01", 120, combos(DENT, TEETH), 5, 120)
form("03", "07", "02", 30, combos(["TRATAMENTO PERIODONTAL", "RASPAGEM CORONO-RADICULAR", "GENGIVECTOMIA"],
                                   ["POR SEXTANTE", "POR ARCADA", "POR HEMIARCADA", "EM PACIENTE COM NECESSIDADES ESPECIAIS",
                                    "EM GESTANTE", "EM CRIANCA", "EM IDOSO", "SOB SEDACAO"]), 10, 80)
form("03", "08", "01", 50, combos(["TRATAMENTO DE", "ATENDIMENTO DE URGENCIA EM"],
                                   ["FRATURA DE " + p for p in PARTS_BODY[:20]] + ["QUEIMADURA", "ENVENENAMENTO",
                                    "MORDEDURA DE ANIMAL", "ACIDENTE POR ANIMAL PECONHENTO", "INTOXICACAO"]), 10, 300)
form("03", "09", "01", 60, combos(["SESSAO DE", "APLICACAO DE"], ["ACUPUNTURA", "ELETROESTIMULACAO", "OXIGENOTERAPIA HIPERBARICA",
                                    "TERAPIA COMUNITARIA", "AURICULOTERAPIA", "LASERTERAPIA", "MASSOTERAPIA",
                                    "ARTETERAPIA", "MUSICOTERAPIA", "YOGA", "MEDITACAO", "REIKI", "DANCA CIRCULAR",
                                    "FITOTERAPIA", "HOMEOPATIA", "TERMALISMO", "CROMOTERAPIA", "QUIROPRAXIA",
                                    "OSTEOPATIA", "REFLEXOTERAPIA", "SHANTALA", "TRATAMENTO NATUROPATICO",
                                    "BIODANCA", "GEOTERAPIA", "HIPNOTERAPIA", "IMPOSICAO DE MAOS", "OZONIOTERAPIA",
                                    "TERAPIA DE FLORAIS", "APITERAPIA", "AROMATERAPIA"]), 5, 50)
form("03", "10", "01", 20, combos(["PARTO NORMAL", "ASSISTENCIA AO PARTO"], ["", "EM CENTRO DE PARTO NORMAL",
                                    "SEM DISTOCIA", "EM GESTACAO DE ALTO RISCO", "POR ENFERMEIRO OBSTETRA",
                                    "EM DOMICILIO", "COM ANALGESIA", "GEMELAR", "PREMATURO", "EM CASA DE GESTANTE"]), 175, 450)
# 04 surgery (the elective surgery lists of the complement come from here)
SURG = [("01", "01", 60, ORGANS[30:] + ["UNHA", "CISTO SEBACEO", "LIPOMA", "NEVO", "VERRUGA", "QUELOIDE",
                                         "CICATRIZ", "TECIDO SUBCUTANEO", "MUCOSA ORAL", "LABIO"]),
        ("01", "02", 40, ["PELE", "TECIDO SUBCUTANEO", "MUCOSA", "UNHA", "FERIDA", "ULCERA", "ABSCESSO", "HEMANGIOMA"]),
        ("02", "01", 30, ["TIREOIDE", "PARATIREOIDE", "SUPRA-RENAL", "TIMO", "HIPOFISE"]),
        ("03", "01", 60, ["NERVO PERIFERICO", "PLEXO BRAQUIAL", "MEDULA ESPINHAL", "DISCO INTERVERTEBRAL", "CRANIO",
                           "DURA-MATER", "NERVO MEDIANO", "NERVO ULNAR", "NERVO FACIAL"]),
        ("04", "01", 80, ["AMIGDALA", "ADENOIDE", "SEPTO NASAL", "CORNETO NASAL", "SEIO MAXILAR", "LARINGE",
                           "TRAQUEIA", "PAVILHAO AURICULAR", "CONDUTO AUDITIVO", "MEMBRANA TIMPANICA", "FARINGE",
                           "GLANDULA SALIVAR", "LABIO", "LINGUA"]),
        ("05", "01", 80, ["CRISTALINO", "PALPEBRA", "CONJUNTIVA", "CORNEA", "RETINA", "VITREO", "VIAS LACRIMAIS",
                           "MUSCULO OCULAR", "IRIS", "ORBITA", "ESCLERA", "PTERIGIO"]),
        ("06", "01", 70, ["VEIAS VARICOSAS", "ARTERIA CAROTIDA", "ARTERIA FEMORAL", "FISTULA ARTERIO-VENOSA",
                           "VEIA SAFENA", "AORTA ABDOMINAL", "ANEURISMA PERIFERICO", "VASO LINFATICO", "ARTERIA POPLITEA"]),
        ("07", "01", 40, ["ESOFAGO", "ESTOMAGO", "DUODENO", "INTESTINO DELGADO"]),
        ("07", "02", 40, ["COLON", "RETO", "ANUS", "FISTULA ANAL", "HEMORROIDAS", "FISSURA ANAL"]),
        ("07", "03", 40, ["VESICULA BILIAR", "VIAS BILIARES", "FIGADO", "PANCREAS", "BACO"]),
        ("07", "04", 40, ["HERNIA INGUINAL", "HERNIA UMBILICAL", "HERNIA EPIGASTRICA", "HERNIA INCISIONAL",
                           "HERNIA FEMORAL", "PAREDE ABDOMINAL", "DIASTASE DOS RETOS"]),
        ("08", "01", 60, ["OMBRO", "CLAVICULA", "ESCAPULA", "UMERO"]),
        ("08", "02", 60, ["COTOVELO", "ANTEBRACO", "RADIO", "ULNA"]),
        ("08", "03", 60, ["COLUNA CERVICAL", "COLUNA TORACICA", "COLUNA LOMBAR", "SACRO"]),
        ("08", "04", 70, ["QUADRIL", "FEMUR", "ACETABULO", "COLO DO FEMUR", "JOELHO", "PATELA", "MENISCO",
                           "LIGAMENTO CRUZADO", "TIBIA"]),
        ("08", "05", 110, ["TORNOZELO", "PE", "HALUX", "DEDOS DO PE", "CALCANEO", "TENDAO DE AQUILES", "MAO",
                            "PUNHO", "DEDOS DA MAO", "TENDOES DA MAO", "METACARPO", "METATARSO"]),
        ("08", "06", 40, ["OSSO", "MUSCULO", "TENDAO", "ARTICULACAO", "BURSA", "FASCIA"]),
        ("09", "01", 50, ["RIM", "URETER", "BEXIGA", "URETRA"]),
        ("09", "02", 40, ["PROSTATA", "TESTICULO", "PENIS", "ESCROTO", "EPIDIDIMO", "CORDAO ESPERMATICO"]),
        ("09", "03", 40, ["UTERO", "OVARIO", "TROMPA", "COLO UTERINO", "VAGINA", "VULVA", "PERINEO"]),
        ("10", "01", 30, ["MAMA", "MAMILO", "DUCTO MAMARIO", "AXILA"]),
        ("11", "01", 20, ["UTERO GRAVIDICO", "COLO UTERINO NA GESTACAO", "PERINEO POS-PARTO"]),
        ("12", "01", 40, ["PULMAO", "PLEURA", "MEDIASTINO", "PAREDE TORACICA", "DIAFRAGMA"]),
        ("13", "01", 40, ["FACE", "ORELHA", "NARIZ", "LABIO LEPORINO", "PALATO", "CICATRIZ RETRATIL"]),
        ("14", "01", 50, ["MANDIBULA", "MAXILA", "ARTICULACAO TEMPORO-MANDIBULAR", "ZIGOMA", "ASSOALHO DA BOCA",
                           "REBORDO ALVEOLAR", "SEIO MAXILAR", "DENTE INCLUSO"]),
        ("15", "01", 30, ["LESOES MULTIPLAS", "POLITRAUMATIZADO", "TECIDOS MOLES"]),
        ("16", "01", 60, ["ESTOMAGO", "COLON", "MAMA", "PROSTATA", "PULMAO", "TIREOIDE", "RIM", "BEXIGA", "LARINGE"]),
        ("17", "01", 20, ["BLOQUEIO ANESTESICO DE PLEXO", "ANESTESIA REGIONAL", "ANESTESIA GERAL", "SEDACAO",
                           "ANALGESIA"]),
        ("18", "01", 30, ["FISTULA ARTERIO-VENOSA PARA HEMODIALISE", "CATETER DE DIALISE PERITONEAL",
                           "CATETER DE LONGA PERMANENCIA", "ACESSO VASCULAR"]),
        ("18", "02", 20, ["RIM", "URETER", "BEXIGA", "FISTULA ARTERIO-VENOSA"])]
for s, f, n, objs in SURG:
    form("04", s, f, n, interleave([[v + " " + o for o in objs] for v in SURG_VERBS]) +
         combos(combos(SURG_VERBS, objs), SIDES), 15, 2500)
# 05 transplants
for s, n in (("01", 30), ("02", 10), ("03", 30), ("04", 30), ("05", 45), ("06", 30)):
    form("05", s, "01", n, interleave([combos([a], TRANSPL) for a in TRANSPL_ACT]) +
         combos(combos(TRANSPL_ACT, TRANSPL), ["(DOADOR VIVO)", "(DOADOR FALECIDO)"]), 50, 25000)
# 06 medicines
for s, f, n in (("01", "01", 150), ("01", "02", 150), ("02", "01", 50), ("03", "01", 50), ("04", "01", 100)):
    form("06", s, f, n, interleave([[d + " " + x for d in DRUGS] for x in FORMS_DRUG]), 0.05, 1800)
# 07 orthoses, prostheses and special materials
for s, f, n, objs in (("01", "01", 80, PARTS_BODY), ("01", "02", 60, ["MEMBRO SUPERIOR", "MEMBRO INFERIOR", "TRONCO",
                                                                       "COLUNA", "PE", "MAO"]),
                      ("02", "01", 90, ORGANS[:20]), ("02", "02", 90, PARTS_BODY[8:30]),
                      ("02", "03", 71, ["CORACAO", "VASOS", "COLUNA", "CRANIO", "FACE", "OUVIDO", "OLHO"])):
    form("07", s, f, n, interleave([combos([o + " " + a for a in OPM_ATTR], ["PARA " + x for x in objs]) for o in OPM]),
         20, 9000)
# 08 complementary actions (the last form ends with the code of the last row)
form("08", "01", "01", 20, combos(["INCENTIVO", "DIARIA DE", "ATENDIMENTO EM"], ["CENTRO DE REFERENCIA", "HOSPITAL-DIA",
                                    "CASA DE APOIO", "RESIDENCIA TERAPEUTICA", "UNIDADE DE ACOLHIMENTO", "CENTRO DE PARTO",
                                    "CASA DA GESTANTE"]), 0, 80)
form("08", "02", "01", 20, combos(["AJUDA DE CUSTO PARA", "DIARIA PARA"], ["ALIMENTACAO DE PACIENTE", "PERNOITE DE PACIENTE",
                                    "ALIMENTACAO DE ACOMPANHANTE", "PERNOITE DE ACOMPANHANTE",
                                    "ALIMENTACAO E PERNOITE DE PACIENTE E ACOMPANHANTE"]), 0, 50)
form("08", "03", "01", 10, combos(["DESLOCAMENTO DE PACIENTE", "DESLOCAMENTO DE ACOMPANHANTE"],
                                   ["POR TRANSPORTE AEREO, PARA CADA 200 MILHAS", "POR TRANSPORTE FLUVIAL",
                                    "POR TRANSPORTE TERRESTRE, PARA CADA 50 KM DE DISTANCIA", "DE AMBULANCIA",
                                    "EM TRATAMENTO FORA DO DOMICILIO"], ", "), 0, 200)

# codes that appear twice (second row with another description or value)
TWICE = 10


def value(code, lo, hi):
    if hi == 0:
        return 0.0
    x = h("valor", code) % 10000 / 9999.0
    return round(lo + (hi - lo) * x * x, 2)


def unique(cands):
    seen, names = set(), []
    for c in cands:
        c = " ".join(c.split())
        if c not in seen:
            seen.add(c)
            names.append(c)
    return names


def scaled(forms, wanted):
    # The per-form counts above are weights; scale them to the number of distinct codes, keeping
    # the last form whole (its last code is fixed).
    *body, last = forms
    room = wanted - last[3]
    weight = sum(f[3] for f in body)
    counts = [f[3] * room // weight for f in body]
    order = sorted(range(len(body)), key=lambda i: -(body[i][3] * room % weight))
    for i in order[:room - sum(counts)]:
        counts[i] += 1
    # a form with fewer distinct names than its share passes the rest to the forms with spare names
    avail = [len(unique(f[4])) for f in body]
    excess = sum(max(0, c - a) for c, a in zip(counts, avail))
    counts = [min(c, a) for c, a in zip(counts, avail)]
    while excess:
        spare = [i for i in range(len(body)) if counts[i] < avail[i]]
        if not spare:
            raise SystemExit("not enough names for %d codes" % wanted)
        for i in spare[:excess]:
            counts[i] += 1
            excess -= 1
    return [f[:3] + (c,) + f[4:] for f, c in zip(body, counts)] + [last]


def build():
    rows = []
    for g, s, f, n, cands, lo, hi in scaled(FORMS, TOTAL_ROWS - TWICE):
        names = unique(cands)
        if len(names) < n:
            raise SystemExit("form %s%s%s has %d names, needs %d" % (g, s, f, len(names), n))
        for k in range(n):
            base = g + s + f + "%03d" % (k + 1)
            rows.append([base + check_digit(base), names[k], value(base, lo, hi)])
    rows[0] = list(FIRST)
    # the last row is fixed; the slot before it keeps the ordering
    rows[-1] = list(LAST)
    codes = [r[0] for r in rows]
    if codes != sorted(codes) or len(set(codes)) != len(codes):
        raise SystemExit("codes out of order")
    # pick the repeated codes spread over the table, deterministically
    picks = sorted(set(h("repetido", str(i)) % (len(rows) - 2) + 1 for i in range(40)))[:TWICE]
    out = []
    for i, r in enumerate(rows):
        out.append(r)
        if i in picks:
            twin = list(r)
            if i % 2:
                twin[1] = (r[1] + " (EXCLUIDO)")[:153]
            else:
                twin[2] = round(r[2] * 1.1 + 1, 2)
            out.append(twin)
    return out


def main():
    rows = build()
    assert len(rows) == TOTAL_ROWS
    assert tuple(rows[0]) == FIRST and tuple(rows[-1]) == LAST
    lines = []
    for code, desc, total in rows:
        assert len(code) == 10 and code.isdigit() and "01" <= code[:2] <= "08"
        assert code[9] == check_digit(code[:9])
        assert len(desc) <= 153 and desc == desc.upper() and ";" not in desc and desc.isascii()
        lines.append("%s;%s;%.2f" % (code, desc, total))
    text = "\n".join(lines) + "\n"
    if sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="ascii", newline="") as f:
            if f.read() != text:
                raise SystemExit("%s differs from the generator's output" % sys.argv[2])
        return
    with open(sys.argv[1], "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
