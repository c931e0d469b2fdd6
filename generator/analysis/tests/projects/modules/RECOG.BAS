Attribute VB_Name = "RECOG"
Option Explicit
REM EQU QXVB = 受注
REM EQU Kingaku = 金額
REM EQU Tanka = 単価
' form routines by the base name and by its alias
Public Function QXVB_OPEN() As Integer
End Function
Public Function 受注_CLOSE() As Integer
End Function
Public Function QXVB_NEXTCM() As Integer
End Function
Public Function 受注_次画面() As Integer
End Function
Public Function QXVB_TODB() As Integer
End Function
Public Function QXVB_開設開始処理() As Integer
End Function
Public Function Kingaku_開設開始処理() As Integer
End Function
' item routines by an equate
Public Function 金額_INITVAL() As Integer
End Function
Public Function Kingaku_CHECK(Kingaku) As Integer
End Function
Public Function 金額_関係チェック() As Integer
End Function
Public Function Code_CHECK() As Integer
End Function
Public Function Code_入力チェック() As Integer
End Function
' overrides in both orders, a duplicate by aliases
Public Function Tanka_CHECK() As Integer
End Function
Public Function QXVB_Tanka_CHECK() As Integer
End Function
Public Function QXVB_Suryo_DERIVED() As Integer
End Function
Public Function Suryo_DERIVED() As Integer
End Function
Public Function 受注_Suryo_INIT() As Integer
End Function
Public Function 単価_INITVAL() As Integer
End Function
Public Function Tanka_初期値() As Integer
End Function
' commands
Public Function Execute_GETEVENT() As Integer
End Function
Public Function Kakutei_イベント処理() As Integer
End Function
Public Function F5DOWN_GETEVENT() As Integer
End Function
Public Function F13DOWN_GETEVENT() As Integer
End Function
Public Function Print_GETDBLC() As Integer
End Function
Public Function Code_GETDBLC() As Integer
End Function
Public Function Code_GETEVENT() As Integer
End Function
Public Function Zei_GETEVENT() As Integer
End Function
' faulty headers, registered all the same
Private Static Sub Suryo_TERM()
End Sub
Public Function Tanka_SKIP(ByVal Tanka As Integer
End Function
' passed over
Private Sub HD_Code_Change()
End Sub
Public Function GCNTL_INIT() As Integer
End Function
Public Function MsgBox_OPEN() As Integer
End Function
' a continued header
Public Function Kingaku_DERIVED _
    () As Integer
End Function
' general routines
Public Function QXVB_Open_() As Integer
End Function
Public Function _X() As Integer
End Function
Public Function Report_Totals(ByVal Count As Long) As Long
End Function
Public Sub Helper()
End Sub
Public Function Kingaku_UNKNOWN() As Integer
End Function
Public Function QXVB_Kingaku_Extra_CHECK() As Integer
End Function
