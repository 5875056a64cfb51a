/* Fixed data of the line seal. Every program that writes or checks seals must use exactly these
 * values: changing any of them makes every sealed file in circulation fail its check. */
#ifndef DLLZORH2_SEAL_DATA_H
#define DLLZORH2_SEAL_DATA_H

#define SEAL_VERSION 302

/* 256 printable Windows-1252 characters (repeats allowed, no blank, no control character).
 * Bytes above 127 are written as escapes so the source stays plain ASCII. */
/* clang-format off */
static const char SEAL_CODE_ALPHABET[] =
    "q7E;p^\xF5""C\xFA""\xD5""C+n,b\xC7""\xCA""\xE7""Bk(D\xE3""p{BvK98d["
    "B)QI~3UUl4}1Ite^q#nTFE%oS=G\xEA""8q>L"
    "\xEA""tHWzKu&0N\xD3""ZF55{[4cYyR\xCA""kI\?jc0xr*"
    "Gn|RWN\xE9""2bealJbwfV6\xC9""s~\xD3""_,GX_J63Hs"
    "\xF3""|uTr:=t\xF5""S\xFA""\xC3""M@:T.vZVMA\xDA""X\xC3""ymfa77D"
    "$x\xE9""\xC7""F1NAYRD#d\xE3""]>P6L\xC9""hx!\xDA"".o(r;vgl"
    "\xC1""9iu@J1\xF3""LiwO\?\xE7""+4%QQ\xE1""\xE1""*s<2]m<Am\xD5""c"
    "P!O}K$Hg)SkjOhwf&z\xC1""hWo/dXz5UP/pE";
/* clang-format on */
#define SEAL_CODE_ALPHABET_LEN 256

/* Used whenever the key given is empty or only blanks. */
static const char SEAL_DEFAULT_KEY[] = "Zq8Lm3Rt6Wx1";
#define SEAL_DEFAULT_KEY_LEN 12

/* The step through the code alphabet is (sum mod this) + 1. At the largest step the alphabet
 * still gives 256 / 13 = 19 characters, so a 15-character code never runs short. */
#define SEAL_STEP_MODULUS 13

/* Amount code: 102 printable ASCII characters, no digit, no blank and no minus sign, so the
 * digits and sign of the weighted sum stay recognisable. */
/* clang-format off */
static const char SEAL_FILLER_ALPHABET[] =
    "q$!Dwn:aWkwv;Chg=Y@LHfMklPKUuJiE>%"
    "{TGsa*IybzqtojZ[xR(NA^~Zt+Vmmr)Fjg"
    "xcp,VSYs<BROe\?W.S]}Ld_Q/#X&cuvMD|X";
/* clang-format on */
#define SEAL_FILLER_ALPHABET_LEN 102

/* Start position (W mod first) + 1, stride (W mod second) + 1. At most 14 fillers are put in
 * front, so the last position is at most 23 + 13 * 6 = 101, inside the filler alphabet. */
#define SEAL_FILLER_MOD_START 23
#define SEAL_FILLER_MOD_STRIDE 6

/* Each table: 15 two-digit positions forming a permutation of 1..15. */
#define SEAL_POSITION_TABLE_COUNT 4
static const char SEAL_POSITION_TABLES[SEAL_POSITION_TABLE_COUNT][31] = {
    "030212111510140809060107050413",
    "151107020113050312090806141004",
    "060311011213041008020914070515",
    "070203100601090413150511081412",
};

/* Which integer argument (0 = a, 1 = b, 2 = c) weighs each of the seven amounts. */
static const unsigned char SEAL_WEIGHT_ARGUMENT[7] = {0, 1, 2, 0, 2, 1, 0};

#endif
