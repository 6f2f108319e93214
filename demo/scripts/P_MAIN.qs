; The first town's main event file: one stretch per area, and the two story-flag entries.
; Each enters the place and asks the schedule for an event; with none, the place's line (the three-byte
; no-event instruction behind PickEvent) is said. Then the party steps back out of the door and goes back
; to the field; an event returns to that point. Some places go on behind that line: the town gate leads
; to the second town, the garden and the hospital walk the party elsewhere, and the harbour's places share
; one way out. Labels 0x20-0x2F are this file's own. The file is padded to the second town's size, so
; that the day's script behind either lies where it was assembled to lie.

label 0x00
OpEnterPlace
PickEvent
OpShowText 0x0100
OpStepOutOfPlace
OpResetField
end

label 0x01
OpEnterPlace
PickEvent
OpShowText 0x0101
OpStepOutOfPlace
OpResetField
end

label 0x02
OpEnterPlace
PickEvent
OpShowText 0x0102
OpStepOutOfPlace
OpResetField
end

label 0x03
OpEnterPlace
PickEvent
OpShowText 0x0103
OpStepOutOfPlace
OpResetField
end

label 0x04
OpEnterPlace
PickEvent
OpShowText 0x0104
OpStepOutOfPlace
OpResetField
end

label 0x05
OpEnterPlace
PickEvent
OpShowText 0x0105
OpStepOutOfPlace
OpResetField
end

label 0x06
OpEnterPlace
PickEvent
OpShowText 0x0106
OpStepOutOfPlace
OpResetField
end

label 0x07
OpEnterPlace
PickEvent
OpShowText 0x0107
OpGotoIfFlag0Bit0 0x24     ; once the day is under way, a friend waits in the garden
OpStepOutOfPlace
OpResetField
end

label 0x08
OpEnterPlace
PickEvent
OpShowText 0x0108
OpStepOutOfPlace
OpResetField
end

label 0x09
OpEnterPlace
PickEvent
OpShowText 0x0109
OpStepOutOfPlace
OpResetField
end

label 0x0A
OpEnterPlace
PickEvent
OpShowText 0x010A
OpGoto 0x26

label 0x0B
OpEnterPlace
PickEvent
OpShowText 0x010B
OpGoto 0x26

label 0x0C
OpEnterPlace
PickEvent
OpShowText 0x010C
OpGoto 0x26

label 0x0D
OpEnterPlace
PickEvent
OpShowText 0x010D
OpStepOutOfPlace
OpResetField
end

label 0x0E
OpEnterPlace
PickEvent
OpShowText 0x010E
OpStepOutOfPlace
OpResetField
end

label 0x0F
OpEnterPlace
PickEvent
OpShowText 0x010F
OpStepOutOfPlace
OpResetField
end

label 0x10
OpEnterPlace
PickEvent
OpShowText 0x0110
OpGotoIfFlag0Bit0 0x25     ; once the day is under way, the nurse sends the party for a walk
OpStepOutOfPlace
OpResetField
end

label 0x11
OpEnterPlace
PickEvent
OpShowText 0x0111
OpStepOutOfPlace
OpResetField
end

label 0x12
OpEnterPlace
PickEvent
OpShowText 0x0112
OpStepOutOfPlace
OpResetField
end

label 0x13
OpEnterPlace
PickEvent
OpShowText 0x0113
OpStepOutOfPlace
OpResetField
end

label 0x14
OpEnterPlace
PickEvent
OpShowText 0x0114
OpGotoIfFlag0Bit0 0x20     ; once the day is under way, the road east is open
OpStepOutOfPlace
OpResetField
end

label 0xA0
OpShowText 0x0201
OpStepOutOfPlace
OpResetField
end

; ---- the town gate (place 20): the road to the second town ----

; The first time the gatekeeper explains the way and the gate's name plate on the town map changes
; (story word 5, bit 0); after that the party sets off at once.
label 0x20
OpGotoByFlag5 0x21, 0x22

label 0x21
OpShowText 0x0210
OpSetFlags 5, 0x0001
OpGoto 0x22

; The journey: the walk across the country with its line, then the second town, its own music at the
; next field set-up, the party on its northern road and a greeting waiting at the friend's door
; (story word 0, bit 0x2000).
label 0x22
OpSetFieldMusic 13
OpTextWalkSequence 0x0211
Op16TextWait
OpSetFlags 0, 0x2002
OpSetParty 0x0001
OpSetWalkerPos 88, 33
OpResetField
end

; ---- the garden (place 7): a friend in a new coat walks the party to the market next door ----
label 0x24
OpShowText 0x0212
OpStepOutOfPlace
OpSetFieldButtonsOff 1
OpSetCostume 0x0002
OpSetWalkSpeed 2
OpWalkTo 0x0003, 9, 0, 0x0213
Op16TextWait
OpRestoreWalkSpeed
OpSetFieldButtonsOff 0
OpSetCostume 0x0000
OpSetParty 0x0001
; At the market's door: the market's own stretch from behind its entry, as if walked in.
OpSetArea 9
OpEnterPlace
OpGotoOffset 0x09, 1

; ---- the hospital (place 16): a stroll along the river road, then the field takes over ----
label 0x25
OpShowText 0x0214
OpStepOutOfPlace
OpSetWalkSpeed 2
OpWalkTo 0x0001, 22, 1, 0x0215
Op16TextWait
OpWalkToPosition 21, 1
OpRestoreWalkSpeed
Op16EnterField
end

; ---- the harbour side (places 10, 11, 12): one way out, the dock and the clock tower a line more ----
label 0x26
Op16GotoIfPlace10 0x27
Op16GotoIfPlace 11, 0x28
OpStepOutOfPlace
OpResetField
end

label 0x27
OpShowText 0x0216
OpStepOutOfPlace
OpResetField
end

label 0x28
OpShowText 0x0217
OpStepOutOfPlace
OpResetField
end

.pad 2048
