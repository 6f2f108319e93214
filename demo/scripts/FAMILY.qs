; Every family of instructions once, one after another: texts, pictures, layers, sprites, choices,
; walks, flags, the clock and lists. Each family ends by setting its milestone bit in story-flag word
; 14 (0x0001 texts ... 0x0100 lists, 0x0200 the end); word 13 records which way the branches went.
label 0x00
OpLoadMessageFile "FAMILY.MSG"
OpSetMessageMode 0
OpShowText 0x0001
OpSetFlags 14, 0x0001
; pictures: drawn on the hidden page, then the picture window copied to the shown one
OpShowPicture 0
OpCopyPictureWindow
OpShowText 0x0002
OpSetFlags 14, 0x0002
; layers: one loaded and shown
OpLoadLayer 5, 1
OpLayerShow 0, 1
OpShowText 0x0003
OpSetFlags 14, 0x0004
; sprites: a sheet in channel 0 (variable 0), played, then animated beside a text
OpLoadAnimSheet 8, 5, 0
OpAnimPlay 0
Op16SetAnimScriptA 1
Op16TextAnimated 0x0004
OpSetFlags 14, 0x0008
; choices: the first item sets bit 0x0001 of word 13, the second 0x0002
OpChoice 0x0010, 0, 40, 0x20, 0x21
label 0x20
OpSetFlags 13, 0x0001
OpGoto 0x22
label 0x21
OpSetFlags 13, 0x0002
OpGoto 0x22
label 0x22
OpSetFlags 14, 0x0010
; walks: the party strolls while a text runs
OpSetTextNumber 0x0005
Op16TextStroll
OpSetFlags 14, 0x0020
; flags: set, clear, test; the cleared bits must not jump, the kept ones must
OpSetFlags 2, 0x00F0
OpClearFlags 2, 0x0030
OpGotoIfFlags 2, 0x0030, 0x23
OpGotoIfFlags 2, 0x00C0, 0x24
OpSetFlags 13, 0x8000
OpGoto 0x24
label 0x23
OpSetFlags 13, 0x4000
OpGoto 0x24
label 0x24
OpShowText 0x0006
OpSetFlags 14, 0x0040
; the clock: set to 17:50, 20 minutes on, then the evening test (0x0200 from 18:00, else 0x0100)
OpSetCalendar 4, 3, 17, 50, 2
OpAdvanceClock 20
Op16GotoIfEvening 0x25
OpSetFlags 13, 0x0100
OpGoto 0x26
label 0x25
OpSetFlags 13, 0x0200
OpGoto 0x26
label 0x26
OpShowText 0x0007
OpSetFlags 14, 0x0080
; lists: loaded, set up, and the wait for the list to go idle
OpLoadListFile "DEMO.LST"
OpListSetup 0, 0
OpSetListBusy 1
OpWaitListIdle
OpSetFlags 14, 0x0100
OpShowText 0x0008
; the place tour marks the place; then the game ends
OpSetPlace 17
Op16MarkVisited 0x27
OpSetFlags 14, 0x0200
OpEndGame
label 0x27
OpSetFlags 13, 0x2000
OpEndGame
end
