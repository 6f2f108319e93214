; The tea-shop keeper's tale, appended behind the second town's main file in place of the day's script,
; and entered at its first byte from the main file's start. When it is told, the day's script goes back
; behind the main file; the append leads to the main file's start again, which sends the party out.
; Story word 13, bit 0x8000, marks the last day (its script is "P_403.DAT"; day 2's without it).
OpShowText 0x0228
OpShowText 0x0229
OpGotoIfFlags 13, 0x8000, 0x3A
OpAppendEventFile "P_402.DAT"

label 0x3A
OpAppendEventFile "P_403.DAT"
