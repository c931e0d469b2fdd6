Attribute VB_Name = "ROUTINES"
Option Explicit
REM EQU Kingaku = ã‡äz
rem equ Hinmei=ïiñº
REM EQU QXVB = éÛíç
REM EQU ab = íZÇ∑Ç¨
REM EQU Toolongname = í∑Ç∑Ç¨
REM EQU Empty =
REM EQU NoEqualSign
REM EQU Kingaku2 = ã‡äz
REM EQU Tanka = unitprice
REM a comment: Sub NotAHeader()
' Sub NotAHeaderEither()
Dim Total As Long

Public Function ã‡äz_CHECK(ByVal Kingaku, _
                           ByVal Tanka _
                           ) As Integer
End Function

Private Static Sub Kingaku_INIT()
End Sub

Sub Report_Totals _
    (ByVal Count As Long)
End Sub

Static Function Broken_CHECK(ByVal Value As Variant
End Function

Public Declare Function GetTickCount Lib "kernel32" () As Long
Property Get Grand() As Long
End Property
