; The second town's main event file: one stretch per area, and the two story-flag entries.
; Each enters the place, says a line, steps back out of the door and goes back to the field; some places
; go on behind their line: the amusement park's ride goes round twice, the friend's apartment greets the
; party once, the park is the stops of a tour, the shop finds a companion, the tea shop tells a tale from
; a file of its own, the friend's house shows a photograph of the first town, and the airport leads back
; to the first town. Labels 0x30-0x3F and the tour's 0xA1-0xA9 and 0x9B are this file's own; story word
; 13 holds its marks. The file is padded to the first town's size, so that the day's script behind
; either lies where it was assembled to lie.

; The file's first byte is entered only right after an append (op 0x31 goes on at the buffer's start).
; With a tale behind the main file, it is told; once the day's script is back, the party goes out.
OpGotoIfFlags 13, 0x4000, 0x30
OpStepOutOfPlace
OpResetField
end

label 0x30
OpClearFlags 13, 0x4000
OpJumpAppendedReset 0

; ---- the amusement park: the wheel goes round twice, a line each round ----
label 0x00
OpEnterPlace
OpShowText 0x0120
OpResetRotation
@ride:
OpTextRotate 0x0221, 0x0222
OpGotoIfFlags 13, 0x0002, 0x31
OpSetFlags 13, 0x0002
OpJumpBack @ride

label 0x31
OpClearFlags 13, 0x0002
OpStepOutOfPlace
OpResetField
end

label 0x01
OpEnterPlace
OpShowText 0x0121
OpStepOutOfPlace
OpResetField
end

; ---- the airport: back to the first town, the window scrolled across the country ----
label 0x02
OpEnterPlace
OpShowText 0x0122
OpShowText 0x0223
OpWideMapScroll
OpClearFlags 0, 0x0002
OpSetWalkerPos 144, 60
OpResetField
end

; ---- the friend's apartment: the greeting on the first visit after the journey ----
label 0x03
OpEnterPlace
OpJumpOnceIfFlag2000 @greeting
@line3:
OpShowText 0x0123
OpStepOutOfPlace
OpResetField
end
@greeting:
OpShowText 0x0220
OpJump @line3

label 0x04
OpEnterPlace
OpShowText 0x0124
OpStepOutOfPlace
OpResetField
end

; ---- the park: each visit is the tour's next stop, counted by the day's counter ----
label 0x05
OpEnterPlace
OpShowText 0x0125
Op16VisitSequence

; ---- the shop: a friend joins the party, and leaves it on the next visit ----
label 0x06
OpEnterPlace
OpShowText 0x0126
OpGotoIfFlags 13, 0x0004, 0x32
OpShowText 0x0224
OpSetFlags 13, 0x0004
OpSetParty 0x0005
OpStepOutOfPlace
OpResetField
end

label 0x32
OpShowText 0x0225
OpClearFlags 13, 0x0004
OpSetParty 0x0001
OpStepOutOfPlace
OpResetField
end

; ---- the tea shop: the keeper's tale lies in a file of its own, told from behind the main file ----
label 0x07
OpEnterPlace
OpShowText 0x0127
OpShowText 0x0227
OpSetFlags 13, 0x4000
OpAppendEventFile "TW_TALE.DAT"

; ---- the friend's house: a photograph of the first town's clock tower ----
label 0x08
OpEnterPlace
OpShowText 0x0128
OpSetPlace 11
Op16ShowPlacePicture
OpCopyPictureWindow
OpShowText 0x0226
OpSetPlace 8
OpStepOutOfPlace
OpResetField
end

; The first stop of the park's tour, too.
label 0xA0
OpShowText 0x0201
OpStepOutOfPlace
OpResetField
end

; ---- the tour's later stops, and the evening when it rests ----
label 0xA1
OpShowText 0x0230
OpJump @tourOut
label 0xA2
OpShowText 0x0231
OpJump @tourOut
label 0xA3
OpShowText 0x0232
OpJump @tourOut
label 0xA4
OpShowText 0x0233
OpJump @tourOut
label 0xA5
OpShowText 0x0234
OpJump @tourOut
label 0xA6
OpShowText 0x0235
OpJump @tourOut
label 0xA7
OpShowText 0x0236
OpJump @tourOut
label 0xA8
OpShowText 0x0237
OpJump @tourOut
label 0xA9
OpShowText 0x0238
OpJump @tourOut
label 0x9B
OpShowText 0x0239
@tourOut:
OpStepOutOfPlace
OpResetField
end

.pad 2048
